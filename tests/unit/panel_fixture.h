// The main window's panels without the rest of the application: the shared records, the window
// state, scripted dialogs and the three panel operations, with the block write and the graph feed
// recorded instead of performed.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fake_desktop.h"
#include "files/app_settings.h"
#include "graphs/graph_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_addressing.h"
#include "monitor/panel_data.h"
#include "monitor/panel_editing.h"
#include "monitor/panel_view.h"

namespace visor::test {

class PanelFixture : public ::testing::Test {
  protected:
    PanelFixture() {
        for (int p = 0; p < PANEL_COUNT; ++p) {
            settings.panelEnabled[p] = -1;
            settings.panelMode[p] = MODE_IDLE;
            settings.panelStation[p] = 1;
            settings.panelFrameKind[p] = 1;
        }
        view.InitGrids();
        // The loop's part of a commit: written at once when idle, left pending when running.
        editing.panelCommitted = [this](int p) {
            if (!acquisitionIdle) return;
            writes.push_back(p);
            settings.panelMode[p] = MODE_IDLE;
        };
        editing.renameEqu = [this](int p) { renames.push_back(p); };
        graph.recordGraphSample = [this](int k, int v) { samples.emplace_back(k, v); };
    }

    PanelControls& panel(int p) { return window.panels[p]; }
    PanelGrid& grid(int p) { return window.panels[p].grDatos; }
    std::string& cell(int p, int r, int c) { return window.panels[p].grDatos.at(r, c); }

    // Bytes from k = 0 on; the rest stay as they are.
    void setBytes(int p, std::initializer_list<int> bytes) {
        int k = 0;
        for (int b : bytes) panelData[p][k++] = static_cast<std::int16_t>(b);
    }
    std::vector<int> bytes(int p) const {
        return std::vector<int>(panelData[p].begin(), panelData[p].begin() + 16);
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : desktop.messages) out.push_back(m.text);
        return out;
    }

    AppSettings settings;
    PanelData panelData{};
    RowMarks rowMarked{};
    EquNames equNames;
    GraphLinkState graph;
    MainWindowControls window;
    FakeDesktop desktop;
    PanelView view{settings, panelData, rowMarked, window, equNames, graph};
    PanelEditing editing{settings, panelData, window, view, desktop};
    PanelAddressing addressing{settings, window, view, rowMarked, graph, desktop};

    bool acquisitionIdle = true;
    std::vector<int> writes;
    std::vector<int> renames;
    std::vector<std::pair<int, int>> samples;  // (k, value) as the graph received them
};

}  // namespace visor::test
