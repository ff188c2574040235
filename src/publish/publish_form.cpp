#include "publish/publish_form.h"

#include "forms/text_rules.h"
#include "publish/publish_settings_file.h"

namespace visor {

const char* const PUBLISH_WINDOW_TITLE = "Publicación MQTT";

PublishForm::PublishForm(Publisher& publisher, Desktop& desktop, std::string settingsPath,
                         std::string defaultStation, std::optional<std::string> environmentPassword)
    : publisher_(publisher),
      desktop_(desktop),
      settingsPath_(std::move(settingsPath)),
      defaultStation_(std::move(defaultStation)),
      environmentPassword_(std::move(environmentPassword)) {}

void PublishForm::setSettings(const PublishSettings& settings) {
    settings_ = settings;
    controls.txtBroker.text = settings.broker;
    controls.txtEstacion.text = settings.station;
    controls.txtUsuario.text = settings.user;
    controls.txtClave.text = settings.passwordFile;
    controls.txtCA.text = settings.caFile;
    controls.chkQos1.checked = settings.qos == 1;
    RefreshState();
}

void PublishForm::Show() {
    RefreshState();
    BringUp(controls.window);
}

void PublishForm::Aplicar() {
    PublishSettings s = settings_;
    s.broker = controls.txtBroker.text;
    s.station = controls.txtEstacion.text;
    s.user = controls.txtUsuario.text;
    s.passwordFile = controls.txtClave.text;
    s.caFile = controls.txtCA.text;
    s.qos = controls.chkQos1.checked ? 1 : 0;
    PublishOptions options;
    std::string error;
    if (!s.broker.empty() && !MakePublishOptions(s, defaultStation_, environmentPassword_, options, error)) {
        desktop_.messageBox(error, MB_ICON_EXCLAMATION, PUBLISH_WINDOW_TITLE);
        return;
    }
    if (!SavePublishSettings(settingsPath_, s, error)) {
        desktop_.messageBox(error, MB_ICON_EXCLAMATION, PUBLISH_WINDOW_TITLE);
        return;
    }
    settings_ = s;
    if (s.broker.empty()) {
        publisher_.Stop();
    } else {
        publisher_.Start(options);
    }
    RefreshState();
}

void PublishForm::RefreshState() {
    std::string state;
    switch (publisher_.state()) {
        case PublishState::Stopped:
            state = "Sin publicar.";
            break;
        case PublishState::Connecting:
            state = "Conectando con " + ShownAddress(publisher_.options().address) + "...";
            break;
        case PublishState::Connected:
            state = "Conectado con " + ShownAddress(publisher_.options().address) + ".";
            break;
        case PublishState::WaitingToRetry:
            state =
                publisher_.credentialsRefused()
                    ? "El broker rechazó el usuario o la contraseña."
                    : "Sin conexión con " + ShownAddress(publisher_.options().address) + "; se reintenta.";
            break;
    }
    if (publisher_.state() != PublishState::Stopped)
        state +=
            " Entregados: " + Decimal(publisher_.delivered()) +
            ", en cola: " + Decimal(static_cast<long long>(publisher_.waiting())) +
            ", descartados: " + Decimal(publisher_.dropped()) +
            (publisher_.refused() > 0 ? ", rechazados: " + Decimal(publisher_.refused()) : std::string()) +
            ".";
    controls.lbEstado.caption = state;
    const std::size_t names = publisher_.options().writable.size();
    if (!writes_ || names == 0 || publisher_.state() == PublishState::Stopped) {
        controls.lbEscrituras.caption = "Escrituras desde el broker: no permitidas.";
    } else {
        controls.lbEscrituras.caption =
            "Escrituras desde el broker permitidas (" + Decimal(static_cast<long long>(names)) +
            (names == 1 ? " nombre" : " nombres") + "): escritas " + Decimal(writes_->written()) +
            ", rechazadas " + Decimal(writes_->refused()) + ".";
    }
}

}  // namespace visor
