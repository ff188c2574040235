#include "ui/record_window.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

RecordWindow::RecordWindow(RecordForm& record, ViewRefresh& views, QWidget* parent)
    : WindowBase(
          views, record.controls, record.controls.window, parent,
          {.name = QStringLiteral("frmRegistro"), .flags = LARGE_WINDOW, .colours = WindowColours::Classic}),
      record_(record) {
    lbCarpeta_ = Place(new QLabel(this), QStringLiteral("lbCarpeta"), 120, 150, 900, 255);
    txtCarpeta_ = Place(new QLineEdit(this), QStringLiteral("txtCarpeta"), 1020, 120, 3780, 300);
    cmdElegir_ = Place(new QPushButton(this), QStringLiteral("cmdElegir"), 4920, 105, 1080, 330);
    lbLimite_ = Place(new QLabel(this), QStringLiteral("lbLimite"), 120, 570, 3600, 255);
    txtLimite_ = Place(new QLineEdit(this), QStringLiteral("txtLimite"), 3780, 540, 900, 300);
    lbEstado_ = Place(new QLabel(this), QStringLiteral("lbEstado"), 120, 960, 5880, 600);
    lbEstado_->setWordWrap(true);
    lbEstado_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdIniciar_ = Place(new QPushButton(this), QStringLiteral("cmdIniciar"), 120, 1680, 1200, 375);
    cmdDetener_ = Place(new QPushButton(this), QStringLiteral("cmdDetener"), 1440, 1680, 1200, 375);
    cmdCerrar_ = Place(new QPushButton(this), QStringLiteral("cmdCerrar"), 4800, 1680, 1200, 375);
    cmdVerRegistro_ = Place(new QPushButton(this), QStringLiteral("cmdVerRegistro"), 2760, 1680, 1560, 375);

    connectToCore(txtCarpeta_, &QLineEdit::textEdited,
                  [this](const QString& text) { record_.FolderChanged(text.toStdString()); });
    connectToCore(txtLimite_, &QLineEdit::textEdited,
                  [this](const QString& text) { record_.LimitChanged(text.toStdString()); });
    connectToCore(cmdElegir_, &QPushButton::clicked, [this] { record_.Elegir(); });
    connectToCore(cmdIniciar_, &QPushButton::clicked, [this] { record_.Iniciar(); });
    connectToCore(cmdDetener_, &QPushButton::clicked, [this] { record_.Detener(); });
    connectToCore(cmdCerrar_, &QPushButton::clicked, [this] { record_.Close(); });
    connectToCore(cmdVerRegistro_, &QPushButton::clicked, [this] { record_.VerRegistro(); });

    startRefreshing();
}

void RecordWindow::refreshWidgets() {
    const RecordWindowControls& c = record_.controls;
    Apply(lbCarpeta_, c.lbCarpeta);
    Apply(txtCarpeta_, c.txtCarpeta);
    Apply(cmdElegir_, c.cmdElegir);
    Apply(lbLimite_, c.lbLimite);
    Apply(txtLimite_, c.txtLimite);
    Apply(lbEstado_, c.lbEstado);
    Apply(cmdIniciar_, c.cmdIniciar);
    Apply(cmdDetener_, c.cmdDetener);
    Apply(cmdCerrar_, c.cmdCerrar);
    Apply(cmdVerRegistro_, c.cmdVerRegistro);
}

RecordSignLabel::RecordSignLabel(RecordForm& record, ViewRefresh& views, QWidget* parent)
    : QLabel(parent), record_(record), views_(views) {
    setObjectName(QStringLiteral("lbGrabando"));
    setFont(SansFont(10));
    setTextFormat(Qt::PlainText);
    setContentsMargins(6, 0, 6, 0);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest sign from the start: the menu bar places its corner once, by
    // the width it then has, and does not move it when the text grows.
    setFixedWidth(fontMetrics().horizontalAdvance(
                      QStringLiteral("● visor-20261224-153000Z-COM6-panel3_9.csv · 99.999.999 filas")) +
                  12);
    setCursor(Qt::PointingHandCursor);
    hide();
    viewId_ = views_.add([this] { refresh(); });
    refresh();
}

RecordSignLabel::~RecordSignLabel() { views_.remove(viewId_); }

void RecordSignLabel::refresh() {
    const RecordSign& s = record_.sign;
    if (applied_ && s == shown_) return;
    setText(Q("● " + s.text));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, s.failed ? QColor(0xC0, 0, 0) : QColor(0x80, 0, 0));
    setPalette(pal);
    setVisible(s.visible);
    shown_ = s;
    applied_ = true;
}

void RecordSignLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    record_.Show();
    views_.refreshAll();
}

}  // namespace visor
