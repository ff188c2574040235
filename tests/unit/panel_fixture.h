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
#include "link/panel_data.h"
#include "link/panel_writer.h"
#include "monitor/graph_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_addressing.h"
#include "monitor/panel_editing.h"
#include "monitor/panel_layout.h"
#include "monitor/panel_view.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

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
        nameCells = editing.nameCellClicked.connect([this](int p) { renames.push_back(p); });
        // The graph's side of a refresh: the values of the unmarked rows of the panel it is bound to.
        graphFeed = view.panelShown.connect([this](const PanelReading& reading) {
            if (!reading.format.graphLinked) return;
            for (int k = 0; k < 16; ++k)
                if (!reading.format.marked[k]) samples.emplace_back(k, GraphSample(reading, k));
        });
        peripheralView = view.sourceRefreshed.connect([this](int source) {
            if (source >= PANEL_COUNT) refreshedSources.push_back(source);
        });
    }

    // What the loop does with a commit: written at once when idle, left pending when running.
    struct Writer : PanelWriter {
        explicit Writer(PanelFixture& f) : fixture(f) {}
        void PanelCommitted(int p) override {
            if (!fixture.acquisitionIdle) return;
            fixture.writes.push_back(p);
            fixture.settings.panelMode[p] = MODE_IDLE;
        }
        PanelFixture& fixture;
    };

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
    bool acquisitionIdle = true;
    std::vector<int> writes;
    std::vector<int> renames;
    std::vector<std::pair<int, int>> samples;  // (k, value) as the graph received them
    std::vector<int> refreshedSources;         // refreshes of sources other than the panels

    Writer writer{*this};
    PanelView view{settings, panelData, rowMarked, window, equNames};
    PanelEditing editing{settings, panelData, window, view, writer, desktop};
    PanelAddressing addressing{settings, window, view, rowMarked, graph, desktop};
    // The names' editor, the graph and the peripheral status window, as the panels reach them.
    Connection nameCells, graphFeed, peripheralView;
};

}  // namespace visor::test
