// Slot 3 of the acquisition loop: the graph's own channel, read while the graph is bound to it
// ("&Propio"). Its reply lands in panelData row 3.
#pragma once

#include "link/slot_task.h"
#include "monitor/graph_link.h"
#include "shared/app_settings.h"

namespace visor {

class GraphChannelTask : public SlotTask {
public:
    GraphChannelTask(const GraphLinkState& graph, const AppSettings& settings)
        : graph_(graph), settings_(settings) {}

    bool hasWork() const override { return graph_.graphLink == GRAPH_LINK_OWN; }
    void serve(ExchangeServices& exchange) override {
        // The channel is addressed through panel 1's controller, block 0.
        FrameBuffer& f = exchange.frame();
        f.plcId = settings_.panelStation[0];
        f.frameFormat = settings_.panelFrameKind[0];
        f.block = 0;
        f.command = CMD_GRAPH_CHANNEL;
        exchange.ReadBlock();
    }

private:
    const GraphLinkState& graph_;
    const AppSettings& settings_;
};

}  // namespace visor
