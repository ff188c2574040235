// Ties the publisher to the program: it follows the acquisition and, for every valid read of a
// panel, takes the panel's bytes, its values as the grid shows them and its names, and hands them
// to the publisher. It reads the program's records and changes none of them.
#pragma once

#include "app/visor_app.h"
#include "link/acquisition.h"
#include "publish/publisher.h"

namespace visor {

// The reading of panel p as the grid shows it now, stamped with the event loop's wall clock.
PanelReading ReadPanel(const VisorApp& app, int panel, long long timeMs);

class PanelPublishing {
public:
    PanelPublishing(VisorApp& app, Publisher& publisher, EventLoop& events);
    PanelPublishing(const PanelPublishing&) = delete;
    PanelPublishing& operator=(const PanelPublishing&) = delete;

private:
    void sourceReceived(int source);

    VisorApp& app_;
    Publisher& publisher_;
    EventLoop& events_;
    Connection received_;
};

}  // namespace visor
