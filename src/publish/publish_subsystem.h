// The publishing as one object: the publisher, its ear on the program's readings and its window's
// form. Nothing of the program knows of it; the program's entry hands it its broker client.
#pragma once

#include <optional>
#include <string>

#include "forms/signal.h"
#include "link/comm_error_log.h"
#include "platform/broker_client.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "publish/panel_publishing.h"
#include "publish/publish_form.h"
#include "publish/publisher.h"
#include "reading/panel_reading.h"

namespace visor {

// Where the publishing's settings live and what its window starts from.
struct PublishingSetup {
    std::string settingsPath;                        // visor-mqtt.json
    std::string defaultStation;                      // the station when none is given
    std::optional<std::string> environmentPassword;  // VISOR_BROKER_PASSWORD
    PublishSettings settings;                        // the file's, with the command line's on top
    std::optional<PublishOptions> options;           // a broker to publish to from the start
};

struct PublishSubsystem {
    PublishSubsystem(Signal<const PanelReading&>& readings, BrokerClient& client, EventLoop& events,
                     CommErrorLog& errorLog, Desktop& desktop, const PublishingSetup& setup)
        : publisher(client, events, errorLog),
          panelPublishing(readings, publisher),
          form(publisher, desktop, setup.settingsPath, setup.defaultStation, setup.environmentPassword),
          options_(setup.options) {
        form.setSettings(setup.settings);
    }
    // Connects to the broker the setup named, if any.
    void Start() {
        if (options_) publisher.Start(*options_);
    }
    // A broker is named from the start.
    bool startsPublishing() const { return options_.has_value(); }
    PublishSubsystem(const PublishSubsystem&) = delete;
    PublishSubsystem& operator=(const PublishSubsystem&) = delete;

    Publisher publisher;
    PanelPublishing panelPublishing;
    PublishForm form;

private:
    std::optional<PublishOptions> options_;
};

}  // namespace visor
