#include "ui/message_window_view.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ui/geometry.h"

namespace visor {

namespace {
constexpr unsigned PANEL_RGB = 0xFF0000;
constexpr int MESSAGE_FONT_PIXELS = 13;  // 9.75 points at 96 dots per inch
}  // namespace

MessageWindowView::MessageWindowView(MessageWindow& message, ViewRefresh& views, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint), message_(message), views_(views) {
    setObjectName(QStringLiteral("frmMsg"));
    const Rect& r = message_.controls.window.rect;
    setFixedSize(PixelRect(0, 0, r.width, r.height).size());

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

    viewId_ = views_.add([this] { refresh(); });
    refresh();
}

MessageWindowView::~MessageWindowView() { views_.remove(viewId_); }

void MessageWindowView::refresh() {
    const MessageWindowControls& c = message_.controls;
    const QString text = Q(c.lbMsg);
    if (lbMsg_->text() != text) lbMsg_->setText(text);
    if (c.window.visible) {
        // Placed anew only when the core moves it (CenterForm before each message).
        if (c.window.rect.left != placed_.left || c.window.rect.top != placed_.top || !isVisible()) {
            placed_ = c.window.rect;
            move(PixelRect(placed_).topLeft());
        }
        if (!isVisible()) {
            setWindowModality(Qt::ApplicationModal);
            show();
            activateWindow();
        }
    } else if (isVisible()) {
        hide();
    }
}

void MessageWindowView::closeEvent(QCloseEvent* event) {
    // No close command of its own: only the timer or a click on the text close it.
    event->ignore();
}

bool MessageWindowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbMsg_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lbMsg_->rect().contains(mouse->position().toPoint())) {
            message_.Click();
            views_.refreshAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace visor
