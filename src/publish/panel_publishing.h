// Ties the publisher to the program: it takes every reading of a panel, as the program
// announces it, and hands it to the publisher. It reads nothing else of the program.
#pragma once

#include "forms/signal.h"
#include "publish/publisher.h"
#include "reading/panel_reading.h"

namespace visor {

class PanelPublishing {
public:
    PanelPublishing(Signal<const PanelReading&>& readings, Publisher& publisher);
    PanelPublishing(const PanelPublishing&) = delete;
    PanelPublishing& operator=(const PanelPublishing&) = delete;

private:
    Publisher& publisher_;
    Connection readings_;
};

}  // namespace visor
