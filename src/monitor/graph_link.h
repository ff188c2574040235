// What the panels and the acquisition need to know of the trend graph: which source feeds it and
// whether a sample is due. Each tick of the acquisition timer makes a sample due; the graph
// records its samples from the panel refreshes that follow.
#pragma once

namespace visor {

constexpr int GRAPH_LINK_OWN = 3;

struct GraphLinkState {
    int graphLink = 0;            // 0..2 = panel 1..3, 3 = the graph's own source
    bool graphSampleDue = false;  // set by each tick of the acquisition timer

    // A tick of the acquisition timer.
    void SampleDue() { graphSampleDue = true; }
};

}  // namespace visor
