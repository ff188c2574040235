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
#include "files/equ_names.h"
#include "graphs/graph_link.h"
#include "link/panel_data.h"
#include "link/panel_writer.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_addressing.h"
#include "monitor/panel_editing.h"
#include "monitor/panel_layout.h"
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
        editing.nameCellListeners.add(nameCells);
        view.listeners.add(graphFeed);
        view.listeners.add(peripheralView);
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
    struct NameCells : NameCellListener {
        explicit NameCells(std::vector<int>& r) : renames(r) {}
        void nameCellClicked(int p) override { renames.push_back(p); }
        std::vector<int>& renames;
    };
    // The graph's side of a refresh: the values of the unmarked rows of the panel it is bound to.
    struct GraphFeed : PanelListener {
        explicit GraphFeed(std::vector<std::pair<int, int>>& s) : samples(s) {}
        void sourceRefreshed(int, const PanelValues& values) override {
            if (!values.graphLinked) return;
            for (int k = 0; k < 16; ++k)
                if (!values.marked[k]) samples.emplace_back(k, values.value[k]);
        }
        std::vector<std::pair<int, int>>& samples;
    };
    struct PeripheralView : PanelListener {
        explicit PeripheralView(std::vector<int>& s) : sources(s) {}
        void sourceRefreshed(int source, const PanelValues&) override {
            if (source >= PANEL_COUNT) sources.push_back(source);
        }
        std::vector<int>& sources;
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
    NameCells nameCells{renames};
    GraphFeed graphFeed{samples};
    PeripheralView peripheralView{refreshedSources};
    PanelView view{settings, panelData, rowMarked, window, equNames};
    PanelEditing editing{settings, panelData, window, view, writer, desktop};
    PanelAddressing addressing{settings, window, view, rowMarked, graph, desktop};
};

}  // namespace visor::test
