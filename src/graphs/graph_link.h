// What the panels need to know of the trend graph: which source feeds it and whether a sample is
// due. The graph itself records samples through the feed callback.
#pragma once

#include <functional>

namespace visor {

constexpr int GRAPH_OWN_SOURCE = 3;

struct GraphLinkState {
    int graphLink = 0;            // 0..2 = panel 1..3, 3 = the graph's own source
    bool graphSampleDue = false;  // set by each tick of the acquisition timer
    // RecordGraphSample(k, value); the graph window installs it.
    std::function<void(int, int)> recordGraphSample;
};

}  // namespace visor
