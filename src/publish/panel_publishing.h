// Ties the publisher to the program: it listens to the acquisition and, for every valid read of a
// panel, takes the panel's bytes, its values as the grid shows them and its names, and hands them
// to the publisher. It reads the program's records and changes none of them.
#pragma once

#include "app/visor_app.h"
#include "link/acquisition.h"
#include "publish/publisher.h"

namespace visor {

// The reading of panel p as the grid shows it now, stamped with the event loop's wall clock.
PanelReading ReadPanel(const VisorApp& app, int panel, long long timeMs);

class PanelPublishing : public AcquisitionListener {
public:
    PanelPublishing(VisorApp& app, Publisher& publisher, EventLoop& events);
    ~PanelPublishing() override;
    PanelPublishing(const PanelPublishing&) = delete;
    PanelPublishing& operator=(const PanelPublishing&) = delete;

private:
    void acquisitionStateChanged(const AcquisitionState&) override {}
    void blockExchanged(int, bool) override {}
    void sourceReceived(int source) override;

    VisorApp& app_;
    Publisher& publisher_;
    EventLoop& events_;
};

}  // namespace visor
