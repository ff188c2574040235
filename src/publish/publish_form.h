// The window "Publicación MQTT": the broker, the station, the user, the password file, the TLS
// authority and the quality of service, and how the publishing is doing. "Aplicar" checks the
// choices, keeps them in visor-mqtt.json and connects with them (an empty broker stops the
// publishing); the state line follows the publisher.
#pragma once

#include <optional>
#include <string>

#include "forms/controls.h"
#include "platform/desktop.h"
#include "publish/broker_writes.h"
#include "publish/publish_settings.h"
#include "publish/publisher.h"

namespace visor {

extern const char* const PUBLISH_WINDOW_TITLE;  // "Publicación MQTT"

struct PublishWindowControls {
    std::string caption = PUBLISH_WINDOW_TITLE;
    WindowState window{false, false, false, Rect{2400, 2400, 6600, 4260}};
    Label lbBroker{"Broker (mqtt:// o mqtts://):"};
    TextBox txtBroker;
    Label lbEstacion{"Estación:"};
    TextBox txtEstacion;
    Label lbUsuario{"Usuario:"};
    TextBox txtUsuario;
    Label lbClave{"Archivo de la contraseña:"};
    TextBox txtClave;
    Label lbCA{"Autoridades TLS (archivo):"};
    TextBox txtCA;
    CheckBox chkQos1{"Confirmar cada mensaje (QoS 1)", true};
    Label lbEstado{"Sin publicar."};
    Label lbEscrituras{"Escrituras desde el broker: no permitidas."};
    Button cmdAplicar{"&Aplicar"};
    Button cmdCerrar{"&Cerrar"};
    bool operator==(const PublishWindowControls&) const = default;
};

class PublishForm {
public:
    // defaultStation: the station when none is given (DefaultStation); environmentPassword:
    // VISOR_BROKER_PASSWORD.
    PublishForm(Publisher& publisher, Desktop& desktop, std::string settingsPath, std::string defaultStation,
                std::optional<std::string> environmentPassword);

    // The settings in force (the file's, with the command line's on top), into the controls.
    void setSettings(const PublishSettings& settings);
    const PublishSettings& settings() const { return settings_; }
    const std::string& settingsPath() const { return settingsPath_; }

    void Show();  // the menu item "Publicación MQTT..."
    void Close() { controls.window.visible = false; }
    void Aplicar();
    // The publisher's state into the state line, and the writes from the broker into theirs;
    // called on the window's refresh.
    void RefreshState();
    // The writes from the broker whose counts the window shows.
    void showWrites(const BrokerWrites* writes) { writes_ = writes; }

    PublishWindowControls controls;

private:
    Publisher& publisher_;
    Desktop& desktop_;
    std::string settingsPath_;
    std::string defaultStation_;
    std::optional<std::string> environmentPassword_;
    PublishSettings settings_;
    const BrokerWrites* writes_ = nullptr;
};

}  // namespace visor
