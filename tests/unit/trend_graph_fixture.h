// A trend graph over recording surfaces, a simulated clock and scripted dialogs, with helpers
// that feed it panel refreshes as the panel view does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "graphs/graph_settings.h"
#include "graphs/trend_graph.h"

namespace visor::test {

struct DrawnLine {
    float x1, y1, x2, y2;
    int colour;
    bool operator==(const DrawnLine&) const = default;
};

// Remembers what was drawn since the last clear, as the picture would show it.
class RecordingSurface : public DrawingSurface {
public:
    void SetCoordinates(const PictureCoordinates& c) override { coordinates = c; }
    void Cls() override {
        lines.clear();
        texts.clear();
        textsAt.clear();
        ++clears;
    }
    void Line(float x1, float y1, float x2, float y2, int colour) override {
        lines.push_back({x1, y1, x2, y2, colour});
    }
    void Print(float x, float y, const std::string& text, int) override {
        texts.push_back(text);
        textsAt.push_back({x, y});
    }
    // Each character `charWidth` wide, every text `textHeight` high (signed like the picture).
    TextExtent TextSize(const std::string& text) const override {
        return {charWidth * static_cast<float>(text.size()), textHeight};
    }

    std::vector<DrawnLine> linesOf(int colour) const {
        std::vector<DrawnLine> out;
        for (const DrawnLine& l : lines)
            if (l.colour == colour) out.push_back(l);
        return out;
    }

    PictureCoordinates coordinates;
    std::vector<DrawnLine> lines;
    std::vector<std::string> texts;
    std::vector<std::pair<float, float>> textsAt;  // the top-left corner of each text
    float charWidth = 0, textHeight = 0;
    int clears = 0;
};

class TrendGraphFixture : public ::testing::Test {
protected:
    TrendGraphFixture() {
        settingsWindow.FillBindingLists();
        tmrAdq->setInterval(1000);
        trend.attachSurfaces(&gr, &scaleV, &scaleH);
    }

    // One refresh of panel 0, linked to the graph, with these item values.
    void refresh(const std::array<int, 16>& values, const std::array<bool, 16>& marked = {}) {
        PanelReading r;
        r.shown = true;
        r.format.graphLinked = true;
        r.format.marked = marked;
        for (int k = 0; k < 16; ++k)
            if (!marked[k]) r.values[k] = values[k];
        trend.panelShown(r);
    }
    // A tick of the acquisition timer followed by one refresh.
    void sample(const std::array<int, 16>& values) {
        graph.SampleDue();
        refresh(values);
    }
    static std::array<int, 16> all(int value) {
        std::array<int, 16> a;
        a.fill(value);
        return a;
    }
    void bind(int curve, int item, bool draw = true) {
        settingsWindow.BindPicked(curve, item);
        settingsWindow.SetCurveEnabled(curve, draw);
    }
    PictureCoordinates view() const { return trend.picGr().coordinates(); }

    FakeEventLoop loop;
    FakeDesktop desktop;
    AppSettings settings;
    GraphData graph;
    GraphSettings settingsWindow{graph};
    std::unique_ptr<Timer> tmrAdq = loop.createTimer([this] { graph.SampleDue(); });
    TrendGraph trend{graph, settingsWindow, *tmrAdq, desktop, settings};
    RecordingSurface gr, scaleV, scaleH;
};

}  // namespace visor::test
