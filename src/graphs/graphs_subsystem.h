// The graphs and displays as one object: the graph's feed, the acquisition timer that makes its
// samples due, the graph's own channel for the acquisition loop, the message window and the three
// large displays.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "forms/signal.h"
#include "graphs/graph_channel.h"
#include "graphs/graph_data.h"
#include "graphs/graph_settings.h"
#include "graphs/large_display.h"
#include "graphs/trend_graph.h"
#include "link/acquisition.h"
#include "monitor/graph_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "shared/app_settings.h"
#include "shared/message_form.h"

namespace visor {

constexpr int GRAPH_TIMER_START_MS = 1000;

struct GraphsSubsystem {
    GraphsSubsystem(EventLoop& events, Desktop& desktop, AppSettings& settings)
        : message(events, desktop),
          channel(graph, settings),
          // Its tick only marks a sample due, which the next panel refresh takes: nothing on screen
          // changes with it, and nothing looks at it before a reading comes, so it wakes nobody:
          // the graph catches the timer up when a reading comes (TrendGraph::feed).
          acquisitionTimer(events.createDeferredTimer([this] { graph.SampleDue(); })),
          displays{LargeDisplay(events, heldReadings, LARGE_DISPLAY_RECTS[0]),
                   LargeDisplay(events, heldReadings, LARGE_DISPLAY_RECTS[1]),
                   LargeDisplay(events, heldReadings, LARGE_DISPLAY_RECTS[2])},
          graphSettings(graph),
          trend(graph, graphSettings, *acquisitionTimer, desktop, settings) {}

    Timer& tmrAdq() { return *acquisitionTimer; }

    // The trend graph hears the panel refreshes, the names the panels show and the graph's own
    // channel; the large displays hear what each panel holds.
    void ConnectGraph(PanelView& view, const MainWindowControls& panels, const PanelData& panelData,
                      Acquisition& acquisition) {
        connections.push_back(
            view.panelShown.connect([this](const PanelReading& reading) { trend.panelShown(reading); }));
        connections.push_back(view.panelHeld.connect([this](const PanelReading& reading) {
            if (reading.panel >= 0 && reading.panel < LARGE_DISPLAY_PANELS)
                heldReadings[reading.panel] = reading;
        }));
        connections.push_back(
            view.namesRewritten.connect([this](int p) { graphSettings.RefreshBindingLists(p); }));
        graphSettings.setPanels(&panels);
        trend.setOwnSource(&panelData);
        connections.push_back(acquisition.sourceReceived.connect([this](int s) { trend.sourceReceived(s); }));
    }

    GraphData graph;
    MessageForm message;
    GraphChannelTask channel;
    std::unique_ptr<Timer> acquisitionTimer;
    HeldReadings heldReadings{};                             // the large displays' source
    std::array<LargeDisplay, LARGE_DISPLAY_COUNT> displays;  // frmNG, frmNG2, frmNG3
    // The trend graph with its settings window, which lives for the whole run.
    GraphSettings graphSettings;
    TrendGraph trend;
    std::vector<Connection> connections;  // ends before the graph it feeds
};

}  // namespace visor
