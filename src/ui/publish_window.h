// The window "Publicación MQTT" over the core's PublishForm: the broker's address, the
// station, the user, the password file, the TLS authority, the quality of service, the state line
// and its two buttons. The state line follows the publisher once a second while the window shows.
#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/qt/view_refresh.h"
#include "publish/publish_form.h"
#include "ui/window_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace visor {

class PublishWindow : public WindowBase<QWidget, PublishWindowControls> {
    Q_OBJECT
public:
    PublishWindow(PublishForm& publish, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { publish_.Close(); }

    PublishForm& publish_;
    ViewRefresh& views_;
    QTimer stateTimer_;
    QLabel* lbBroker_ = nullptr;
    QLineEdit* txtBroker_ = nullptr;
    QLabel* lbEstacion_ = nullptr;
    QLineEdit* txtEstacion_ = nullptr;
    QLabel* lbUsuario_ = nullptr;
    QLineEdit* txtUsuario_ = nullptr;
    QLabel* lbClave_ = nullptr;
    QLineEdit* txtClave_ = nullptr;
    QLabel* lbCA_ = nullptr;
    QLineEdit* txtCA_ = nullptr;
    QCheckBox* chkQos1_ = nullptr;
    QLabel* lbEstado_ = nullptr;
    QLabel* lbEscrituras_ = nullptr;
    QPushButton* cmdAplicar_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
};

}  // namespace visor
