#include "ui/publish_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

PublishWindow::PublishWindow(PublishForm& publish, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, publish.controls, publish.controls.window, parent,
                 {.name = QStringLiteral("frmPublicacion"),
                  .flags = LARGE_WINDOW,
                  .colours = WindowColours::Classic}),
      publish_(publish),
      views_(views) {
    const auto row = [this](const QString& name, int top, QLabel*& label, QLineEdit*& box) {
        label = Place(new QLabel(this), QStringLiteral("lb") + name, 120, top + 30, 2400, 255);
        box = Place(new QLineEdit(this), QStringLiteral("txt") + name, 2580, top, 3900, 300);
    };
    row(QStringLiteral("Broker"), 150, lbBroker_, txtBroker_);
    row(QStringLiteral("Estacion"), 570, lbEstacion_, txtEstacion_);
    row(QStringLiteral("Usuario"), 990, lbUsuario_, txtUsuario_);
    row(QStringLiteral("Clave"), 1410, lbClave_, txtClave_);
    row(QStringLiteral("CA"), 1830, lbCA_, txtCA_);
    chkQos1_ = Place(new QCheckBox(this), QStringLiteral("chkQos1"), 120, 2250, 5000, 300);
    lbEstado_ = Place(new QLabel(this), QStringLiteral("lbEstado"), 120, 2640, 6360, 540);
    lbEstado_->setWordWrap(true);
    lbEstado_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbEscrituras_ = Place(new QLabel(this), QStringLiteral("lbEscrituras"), 120, 3240, 6360, 300);
    cmdAplicar_ = Place(new QPushButton(this), QStringLiteral("cmdAplicar"), 120, 3660, 1200, 375);
    cmdCerrar_ = Place(new QPushButton(this), QStringLiteral("cmdCerrar"), 5280, 3660, 1200, 375);

    const auto edited = [this](QLineEdit* box, TextBox PublishWindowControls::*field) {
        connectToCore(box, &QLineEdit::textEdited, [this, field](const QString& text) {
            (publish_.controls.*field).text = text.toStdString();
        });
    };
    edited(txtBroker_, &PublishWindowControls::txtBroker);
    edited(txtEstacion_, &PublishWindowControls::txtEstacion);
    edited(txtUsuario_, &PublishWindowControls::txtUsuario);
    edited(txtClave_, &PublishWindowControls::txtClave);
    edited(txtCA_, &PublishWindowControls::txtCA);
    connectToCore(chkQos1_, &QCheckBox::clicked,
                  [this](bool checked) { publish_.controls.chkQos1.checked = checked; });
    connectToCore(cmdAplicar_, &QPushButton::clicked, [this] { publish_.Aplicar(); });
    connectToCore(cmdCerrar_, &QPushButton::clicked, [this] { publish_.Close(); });

    // The publisher's news come between other events; the state line looks at it once a second.
    connect(&stateTimer_, &QTimer::timeout, this, [this] {
        if (isVisible()) views_.refreshAll();
    });
    stateTimer_.start(1000);
    startRefreshing();
}

void PublishWindow::refreshWidgets() {
    publish_.RefreshState();
    const PublishWindowControls& c = publish_.controls;
    Apply(lbBroker_, c.lbBroker);
    Apply(txtBroker_, c.txtBroker);
    Apply(lbEstacion_, c.lbEstacion);
    Apply(txtEstacion_, c.txtEstacion);
    Apply(lbUsuario_, c.lbUsuario);
    Apply(txtUsuario_, c.txtUsuario);
    Apply(lbClave_, c.lbClave);
    Apply(txtClave_, c.txtClave);
    Apply(lbCA_, c.lbCA);
    Apply(txtCA_, c.txtCA);
    Apply(chkQos1_, c.chkQos1);
    Apply(lbEstado_, c.lbEstado);
    Apply(lbEscrituras_, c.lbEscrituras);
    Apply(cmdAplicar_, c.cmdAplicar);
    Apply(cmdCerrar_, c.cmdCerrar);
}

}  // namespace visor
