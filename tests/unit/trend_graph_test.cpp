// Recording samples from the linked panel's refreshes, drawing them, the applied view and period,
// the window's load steps and its buttons.
#include "graphs/graph_scales.h"
#include "trend_graph_fixture.h"

namespace visor::test {
namespace {

constexpr int WHITE = 15, YELLOW = 14;

using TrendRecording = TrendGraphFixture;

TEST_F(TrendRecording, FirstSampleGoesToZeroAndTheSecondDrawsTheFirstSegment) {
    bind(0, 3);
    sample(all(5));
    EXPECT_TRUE(trend.controls.window.exists);  // loaded hidden by the first recording
    EXPECT_FALSE(trend.controls.window.visible);
    EXPECT_EQ(graph.samples[0][0], 5);
    EXPECT_EQ(graph.sampleIndex, 1);
    EXPECT_TRUE(gr.linesOf(WHITE).empty());

    sample(all(7));
    EXPECT_EQ(gr.linesOf(WHITE), (std::vector<DrawnLine>{{0, 5, 1, 7, WHITE}}));
    EXPECT_EQ(settingsWindow.controls.lbValor[0].caption, "7");
    EXPECT_FALSE(graph.graphSampleDue);
}

TEST_F(TrendRecording, OneSamplePerTickFromTheFirstRefreshAfterIt) {
    bind(0, 0);
    refresh(all(1));  // no tick yet
    EXPECT_EQ(graph.sampleIndex, 0);
    EXPECT_FALSE(trend.controls.window.exists);
    graph.SampleDue();
    graph.SampleDue();  // a second tick before the refresh adds nothing
    refresh(all(2));
    refresh(all(3));
    EXPECT_EQ(graph.sampleIndex, 1);
    EXPECT_EQ(graph.samples[0][0], 2);
    EXPECT_EQ(graph.samples[0][1], 0);
    // Refreshes of an unlinked panel are not samples.
    graph.SampleDue();
    PanelReading unlinked;
    unlinked.panel = 1;
    unlinked.values.fill(9);
    trend.panelShown(unlinked);
    EXPECT_EQ(graph.sampleIndex, 1);
}

// The program's acquisition timer ticks only when asked (EventLoop::createDeferredTimer): the
// graph asks it before each reading, so a tick that fell due meanwhile makes that reading a sample.
TEST(TrendDeferredTimer, EachReadingCatchesTheTimerUpBeforeItLooksForASample) {
    struct AskedTimer : Timer {
        void setInterval(int ms) override { interval_ = ms; }
        int interval() const override { return interval_; }
        void catchUp() override {
            ++asked;
            if (due) graph->SampleDue();
            due = false;
        }
        GraphData* graph = nullptr;
        bool due = false;
        int asked = 0;
        int interval_ = 0;
    };
    FakeDesktop desktop;
    AppSettings settings;
    GraphData graph;
    GraphSettings settingsWindow{graph};
    settingsWindow.FillBindingLists();
    AskedTimer timer;
    timer.graph = &graph;
    TrendGraph trend{graph, settingsWindow, timer, desktop, settings};
    PanelReading reading;
    reading.format.graphLinked = true;
    reading.values.fill(4);

    trend.panelShown(reading);  // nothing fell due
    EXPECT_EQ(timer.asked, 1);
    EXPECT_EQ(graph.sampleIndex, 0);
    timer.due = true;
    trend.panelShown(reading);
    EXPECT_EQ(graph.sampleIndex, 1);
    EXPECT_EQ(graph.samples[0][0], 4);
    EXPECT_FALSE(graph.graphSampleDue);
    trend.panelShown(reading);
    EXPECT_EQ(timer.asked, 3);
    EXPECT_EQ(graph.sampleIndex, 1);
}

TEST_F(TrendRecording, AFullBufferOverwritesItsLastPositionUnlessAutoShiftIsOn) {
    bind(0, 15);
    for (int i = 0; i <= LAST_POSITION; ++i) sample(all(i));
    EXPECT_EQ(graph.sampleIndex, LAST_POSITION);
    EXPECT_EQ(graph.samples[0][1000], 1000);
    sample(all(2000));
    sample(all(3000));
    EXPECT_EQ(graph.samples[0][999], 999);
    EXPECT_EQ(graph.samples[0][1000], 3000);
    // Each drew its segment from 999 over the earlier ones.
    const auto lines = gr.linesOf(WHITE);
    EXPECT_EQ(lines[lines.size() - 2], (DrawnLine{999, 999, 1000, 2000, WHITE}));
    EXPECT_EQ(lines.back(), (DrawnLine{999, 999, 1000, 3000, WHITE}));

    trend.SetAutoShift(true);
    const int clearsBefore = gr.clears;
    sample(all(4000));
    EXPECT_EQ(gr.clears, clearsBefore + 1);  // every curve redrawn one place to the left
    EXPECT_EQ(graph.samples[0][998], 999);
    EXPECT_EQ(graph.samples[0][999], 4000);
    EXPECT_EQ(graph.samples[0][1000], 4000);
    EXPECT_EQ(graph.samples[0][0], 1);
    EXPECT_EQ(gr.linesOf(WHITE).back(), (DrawnLine{999, 4000, 1000, 4000, WHITE}));
}

TEST_F(TrendRecording, CurvesOnOneItemShareItsValuesAndASwitchedOffCurveIsRecordedOnly) {
    bind(0, 4);
    bind(1, 4, false);
    std::array<int, 16> values = all(0);
    values[4] = 10;
    sample(values);
    values[4] = 20;
    sample(values);
    EXPECT_EQ(graph.samples[1][0], 10);
    EXPECT_EQ(graph.samples[1][1], 20);
    EXPECT_EQ(graph.samples[0][1], 20);
    EXPECT_EQ(gr.linesOf(WHITE).size(), 1u);
    EXPECT_TRUE(gr.linesOf(YELLOW).empty());

    settingsWindow.SetCurveEnabled(1, true);
    trend.Redibujar();
    EXPECT_EQ(gr.linesOf(YELLOW), (std::vector<DrawnLine>{{0, 10, 1, 20, YELLOW}}));
    EXPECT_EQ(gr.linesOf(9), (std::vector<DrawnLine>{{0, 0, 1000, 0, 9}}));  // the zero line
}

TEST_F(TrendRecording, SoloByteDrawsTheLowByteAndKeepsTheSample) {
    bind(0, 0);
    settingsWindow.SetByteOnly(0, true);
    sample(all(256));
    sample(all(512));
    EXPECT_EQ(gr.linesOf(WHITE), (std::vector<DrawnLine>{{0, 0, 1, 0, WHITE}}));
    EXPECT_EQ(graph.samples[0][1], 512);
}

TEST_F(TrendRecording, MarkedRowsAreSkippedButTheLastRowStillCompletesTheSample) {
    bind(0, 2);
    bind(1, 15);
    sample(all(1));
    std::array<bool, 16> marked{};
    marked[2] = true;
    marked[15] = true;
    graph.SampleDue();
    refresh(all(8), marked);
    EXPECT_EQ(graph.sampleIndex, 2);
    EXPECT_FALSE(graph.graphSampleDue);
    EXPECT_EQ(graph.samples[0][1], 0);  // kept whatever the position held
    EXPECT_EQ(graph.samples[1][1], 0);
    EXPECT_EQ(settingsWindow.controls.lbValor[0].caption, "1");
}

TEST_F(TrendRecording, ATypedOverListUnbindsItsCurveUntilAnEntryIsPicked) {
    bind(0, 0);
    sample(all(1));
    settingsWindow.BindEdited(0, "abc");
    EXPECT_EQ(graph.curveItem[0], -1);
    sample(all(2));
    EXPECT_EQ(graph.samples[0][1], 0);
    EXPECT_EQ(settingsWindow.controls.lbValor[0].caption, "1");
    settingsWindow.BindPicked(0, 0);
    sample(all(3));
    EXPECT_EQ(graph.samples[0][2], 3);
}

TEST_F(TrendRecording, ValuePanelsShowDecimalOrFourHexDigits) {
    struct Case {
        bool hex;
        int value;
        const char* shown;
    };
    const Case cases[] = {{false, 1234, "1234"},   {false, -5, "-5"},    {true, 255, "0x00FF"},
                          {true, 43981, "0xABCD"}, {true, -1, "0xFFFF"}, {true, -32768, "0x8000"}};
    for (const Case& c : cases) {
        settingsWindow.SetHexadecimal(0, c.hex);
        settingsWindow.ShowValue(0, c.value);
        EXPECT_EQ(settingsWindow.controls.lbValor[0].caption, c.shown) << c.value;
    }
}

// The value panels write a panel's numbers by a shorter way than the scales: the same texts.
TEST(GraphValuePanels, EveryNumberAPanelShowsReadsAsTheScalesWriteIt) {
    GraphData graph;
    GraphSettings s(graph);
    for (int value = -32768; value <= 65535; ++value) {
        s.ShowValue(0, value);
        ASSERT_EQ(s.controls.lbValor[0].caption, FormatScaleValue(static_cast<float>(value)));
    }
    for (int value : {16777215, -16777215, 16777217, -16777217, 2147483647}) {
        s.ShowValue(0, value);
        EXPECT_EQ(s.controls.lbValor[0].caption, FormatScaleValue(static_cast<float>(value))) << value;
    }
}

TEST_F(TrendRecording, TheOwnChannelFeedsItsBytesAsUnsignedWords) {
    PanelData data{};
    data[SOURCE_GRAPH_OWN][0] = 0x34;
    data[SOURCE_GRAPH_OWN][1] = 0x12;
    data[SOURCE_GRAPH_OWN][15] = 0xFF;
    trend.setOwnSource(&data);
    bind(0, 0);
    bind(1, 15);
    graph.SampleDue();
    trend.sourceReceived(SOURCE_GRAPH_OWN);  // not linked to it yet
    EXPECT_EQ(graph.sampleIndex, 0);
    graph.graphLink = GRAPH_LINK_OWN;
    trend.sourceReceived(SOURCE_GRAPH_OWN);
    EXPECT_EQ(graph.samples[0][0], 0x1234);
    EXPECT_EQ(graph.samples[1][0], 0xFF);
    EXPECT_EQ(graph.sampleIndex, 1);
}

using TrendWindow = TrendGraphFixture;

TEST_F(TrendWindow, OpeningAppliesTheViewAndDrawsTheScales) {
    trend.ShowGraph();
    EXPECT_TRUE(trend.controls.window.visible);
    EXPECT_EQ(view(), (PictureCoordinates{0, 800, 1000, -800}));
    EXPECT_EQ(gr.coordinates, view());
    EXPECT_EQ(settingsWindow.controls.txtX2.text, "1000");
    EXPECT_EQ(settingsWindow.controls.txtY1.text, "800");
    EXPECT_EQ(settingsWindow.controls.txtTimeAdq.text, "1.0");
    EXPECT_EQ(scaleV.texts.front(), "0");
    EXPECT_EQ(scaleV.texts.back(), "800");
    EXPECT_EQ(scaleH.texts.back(), "1000");
    EXPECT_EQ(settingsWindow.controls.lbMuestraColor[7].colour, 8);
    EXPECT_TRUE(desktop.messages.empty());
}

// A label hangs below its tick and starts just left of it; at the ends of a strip that would put
// it outside, where it cannot be read: the bottom Y label, the first and the last X label.
TEST_F(TrendWindow, TheLabelsAtTheEndsOfTheStripsStayInside) {
    scaleV.textHeight = -24;  // the strip's Y grows upwards like the view's
    scaleH.charWidth = 90;
    trend.ShowGraph();
    struct Case {
        const RecordingSurface* strip;
        std::size_t label;
        const char* text;
        float left, top;
    };
    const Case cases[] = {
        {&scaleV, 0, "0", 0, 24},      // above the bottom edge instead of below it
        {&scaleV, 1, "80", 0, 80},     // below its tick, as every label
        {&scaleV, 10, "800", 0, 800},  // already inside
        {&scaleH, 0, "0", 0, 300},     // not 10 twips before the left edge
        {&scaleH, 5, "500", 6735.0f / 2 - 10, 300},
        {&scaleH, 10, "1000", 6735 - 4 * 90, 300},  // its end at the right edge
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.label, c.strip->texts.size());
        EXPECT_EQ(c.strip->texts[c.label], c.text);
        EXPECT_FLOAT_EQ(c.strip->textsAt[c.label].first, c.left) << c.text;
        EXPECT_FLOAT_EQ(c.strip->textsAt[c.label].second, c.top) << c.text;
    }
}

TEST_F(TrendWindow, AViewWithoutSizeIsReportedAtOpeningAndKeepsTheDrawingsSystem) {
    graph.viewX2 = graph.viewX1;
    trend.ShowGraph();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Estas coordenadas no son adecuadas!");
    EXPECT_EQ(desktop.messages[0].title, "División por 0");
    EXPECT_EQ(desktop.messages[0].style, MB_ICON_EXCLAMATION);
    EXPECT_TRUE(scaleV.texts.empty());
    EXPECT_EQ(view(), (PictureCoordinates{0, 0, GRAPH_AREA_WIDTH, GRAPH_AREA_HEIGHT}));
}

TEST_F(TrendWindow, PeriodTextsAreAppliedOrRefused) {
    struct Case {
        const char* text;
        int tenths;  // in force afterwards
        int timerMs;
        const char* message;  // nullptr: accepted
        const char* textAfter;
    };
    const Case cases[] = {
        {"32", 320, 32000, nullptr, "32"}, {"32.5", 10, 1000, "El tiempo es mayor que 3200seg", "1"},
        {"0.25", 2, 200, nullptr, "0.25"},  // 2.5 tenths, halves to even
        {"0", 0, 0, nullptr, "0"},          // stops the ticks
        {"abc", 0, 0, nullptr, "abc"},     {"-1", 10, 1000, "El tiempo no puede ser negativo", "1"},
    };
    for (const Case& c : cases) {
        graph.acqPeriodTenths = 10;
        tmrAdq->setInterval(1000);
        desktop.messages.clear();
        settingsWindow.SetText(BOX_TIME, c.text);
        trend.StoreGraphSettings();
        EXPECT_EQ(graph.acqPeriodTenths, c.tenths) << c.text;
        EXPECT_EQ(tmrAdq->interval(), c.timerMs) << c.text;
        EXPECT_EQ(settingsWindow.controls.txtTimeAdq.text, c.textAfter) << c.text;
        if (c.message) {
            ASSERT_EQ(desktop.messages.size(), 1u) << c.text;
            EXPECT_EQ(desktop.messages[0].text, c.message);
            EXPECT_EQ(desktop.messages[0].title, "Error");
        } else {
            EXPECT_TRUE(desktop.messages.empty()) << c.text;
        }
    }
}

// Navigation stores the settings on every step; the sampling keeps its rhythm meanwhile.
TEST_F(TrendWindow, NavigatingKeepsTheSamplingTimerInPhase) {
    trend.ShowGraph();
    settingsWindow.SetText(BOX_TIME, "1");
    trend.StoreGraphSettings();
    const long long start = loop.nowMs();
    int ticks = 0;
    for (int step = 1; step <= 30; ++step) {  // a held spin arrow: a step every 300 ms for 9 s
        loop.runUntil(start + step * 300);
        if (graph.graphSampleDue) ++ticks;
        graph.graphSampleDue = false;
        trend.StoreGraphSettings();
    }
    EXPECT_EQ(ticks, 9);
    // A new period starts its own count.
    settingsWindow.SetText(BOX_TIME, "2");
    loop.runUntil(start + 9500);
    trend.StoreGraphSettings();
    loop.runUntil(start + 11000);
    EXPECT_FALSE(graph.graphSampleDue);
    loop.runUntil(start + 11500);
    EXPECT_TRUE(graph.graphSampleDue);
}

TEST_F(TrendWindow, EnterInAnyBoxAppliesAllFive) {
    trend.ShowGraph();
    settingsWindow.SetText(BOX_X1, "100");
    settingsWindow.SetText(BOX_X2, "200");
    settingsWindow.SetText(BOX_Y1, "50x");
    settingsWindow.SetText(BOX_Y2, "-50");
    settingsWindow.SetText(BOX_TIME, "0.5");
    trend.SettingsKeyPress('a');
    EXPECT_EQ(graph.viewX1, 0);
    trend.SettingsKeyPress(KEY_RETURN);
    EXPECT_EQ(view(), (PictureCoordinates{100, 50, 100, -100}));
    EXPECT_EQ(graph.viewX1, 100);
    EXPECT_EQ(graph.viewY1, 50);
    EXPECT_EQ(graph.viewY2, -50);
    EXPECT_EQ(tmrAdq->interval(), 500);
}

TEST_F(TrendWindow, ARangeBeyondTheFloatsLeavesTheViewAsItWas) {
    trend.ShowGraph();
    for (const char* text : {"1e39", "-1e39", "3e38"}) {  // 3e38 - 0 fits, 3e38 - (-3e38) does not
        settingsWindow.SetText(BOX_X1, text[0] == '3' ? "-3e38" : "0");
        settingsWindow.SetText(BOX_X2, text);
        trend.SettingsAceptar();
        EXPECT_EQ(view(), (PictureCoordinates{0, 800, 1000, -800})) << text;
    }
}

TEST_F(TrendWindow, BorrarAsksAndOnYesStartsTheCurvesAgain) {
    bind(0, 0);
    sample(all(1));
    sample(all(2));
    trend.Borrar();  // the default answer, No
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(desktop.questions[0].text, "¿Está seguro que quiere borrartodas las curvas?\nSe perderán!\n\n");
    EXPECT_EQ(desktop.questions[0].title, "Confirmar:");
    EXPECT_EQ(desktop.questions[0].style, MB_ICON_QUESTION);
    EXPECT_EQ(desktop.questions[0].defaultButton, Answer::No);
    EXPECT_EQ(graph.sampleIndex, 2);
    EXPECT_FALSE(gr.linesOf(WHITE).empty());

    desktop.questionAnswers.push_back(Answer::Yes);
    trend.Borrar();
    EXPECT_EQ(graph.sampleIndex, 0);
    EXPECT_TRUE(gr.lines.empty());
    EXPECT_FALSE(scaleV.texts.empty());  // the strips stay
    EXPECT_EQ(graph.samples[0][1], 2);
}

TEST_F(TrendWindow, ClosingDiscardsTheWindowButKeepsTheData) {
    bind(0, 0);
    trend.ShowGraph();
    trend.SetAutoShift(true);
    sample(all(1));
    sample(all(2));
    trend.Close();
    EXPECT_FALSE(trend.controls.window.exists);
    EXPECT_TRUE(gr.lines.empty());
    trend.ShowGraph();
    EXPECT_FALSE(trend.controls.chkAutoShift.checked);
    EXPECT_EQ(gr.linesOf(WHITE), (std::vector<DrawnLine>{{0, 1, 1, 2, WHITE}}));
}

TEST_F(TrendWindow, AcceptingWithTheGraphClosedKeepsTheTypedRangeForItsOpening) {
    settingsWindow.SetText(BOX_X1, "10");
    settingsWindow.SetText(BOX_X2, "20");
    trend.SettingsAceptar();
    trend.ShowGraph();
    EXPECT_EQ(view().left, 10);
    EXPECT_EQ(view().width, 10);
    EXPECT_EQ(settingsWindow.controls.txtX1.text, "10");
}

TEST(GraphBindingLists, RebuiltWithTheLinkedPanelsNamesAndNothingSelected) {
    GraphData graph;
    GraphSettings s(graph);
    MainWindowControls panels;
    for (int k = 0; k < 16; ++k) panels.panels[1].grDatos.at(k + 1, 4) = "N" + std::to_string(k);
    s.setPanels(&panels);
    s.FillBindingLists();
    s.BindPicked(2, 5);
    EXPECT_EQ(s.controls.cbBind[0].items.front(), "0");
    EXPECT_EQ(s.controls.cbBind[0].items.back(), "15");
    EXPECT_EQ(s.controls.cbBind[0].selected, 0);

    s.RefreshBindingLists(1);  // not the linked panel
    EXPECT_EQ(s.controls.cbBind[0].items[3], "3");
    graph.graphLink = 1;
    s.RefreshBindingLists(1);
    for (const BindingList& list : s.controls.cbBind) {
        EXPECT_EQ(list.items[3], "3 N3");
        EXPECT_EQ(list.selected, -1);
    }
    EXPECT_EQ(s.controls.cbBind[2].text, "5 N5");
    EXPECT_EQ(graph.curveItem[2], 5);
    s.BindEdited(3, "typed");
    s.RefreshBindingLists(1);
    EXPECT_EQ(s.controls.cbBind[3].text, "typed");  // an unbound curve keeps what was typed
}

}  // namespace
}  // namespace visor::test
