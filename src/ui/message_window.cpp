#include "ui/message_window.h"

#include <QLabel>
#include <QMouseEvent>

#include "ui/geometry.h"

namespace visor {

namespace {
constexpr unsigned PANEL_RGB = 0xFF0000;
constexpr int MESSAGE_FONT_PIXELS = 13;  // 9.75 points at 96 dots per inch
}  // namespace

MessageWindow::MessageWindow(MessageForm& message, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, message.controls, message.controls.window, parent,
                 {.name = QStringLiteral("frmMsg"),
                  .flags = Qt::Dialog | Qt::CustomizeWindowHint,
                  .colours = WindowColours::System,
                  .fontPixels = 0}),
      message_(message) {
    lbMsg_ = new QLabel(this);
    lbMsg_->setObjectName(QStringLiteral("lbMsg"));
    lbMsg_->setGeometry(rect());
    lbMsg_->setAlignment(Qt::AlignCenter);
    lbMsg_->setWordWrap(true);
    lbMsg_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lbMsg_->setLineWidth(2);
    lbMsg_->setAutoFillBackground(true);
    QPalette red = lbMsg_->palette();
    red.setColor(QPalette::Window, QColor(QRgb(PANEL_RGB)));
    red.setColor(QPalette::WindowText, Qt::black);
    lbMsg_->setPalette(red);
    lbMsg_->setFont(SansFont(MESSAGE_FONT_PIXELS));
    lbMsg_->installEventFilter(this);

    startRefreshing();
}

void MessageWindow::refreshWidgets() {
    const QString text = Q(message_.controls.lbMsg);
    if (lbMsg_->text() != text) lbMsg_->setText(text);
}

bool MessageWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbMsg_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lbMsg_->rect().contains(mouse->position().toPoint())) {
            run([this] { message_.Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace visor
