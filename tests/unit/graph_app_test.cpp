// The trend graph inside the whole program: its start values, samples taken by the running
// acquisition from the linked panel or the graph's own channel, and the binding lists rebuilt
// when the linked panel's names change.
#include "app_fixture.h"

namespace visor::test {
namespace {

class GraphInTheProgram : public AppFixture {
protected:
    GraphInTheProgram() {
        app.Start();
        port.open();
    }
    void runUntil(long long stopAtMs) {
        loop.schedule(stopAtMs, [this] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
    }
    GraphData& graph() { return app.graphs.graph; }
    GraphSettingsWindowControls& settingsWindow() { return app.graphs.graphSettings.controls; }
};

TEST_F(GraphInTheProgram, StartsWithItsFixedViewPeriodAndNumberedLists) {
    EXPECT_EQ(graph().viewX2, 1000);
    EXPECT_EQ(graph().viewY1, 800);
    EXPECT_EQ(graph().acqPeriodTenths, 10);
    EXPECT_EQ(app.graphs.tmrAdq().interval(), 1000);
    for (const BindingList& list : settingsWindow().cbBind) {
        ASSERT_EQ(list.items.size(), 16u);
        EXPECT_EQ(list.items[15], "15");
        EXPECT_EQ(list.selected, 0);
    }
    EXPECT_TRUE(settingsWindow().window.exists);
    EXPECT_FALSE(settingsWindow().window.visible);
    EXPECT_FALSE(app.graphs.trend.controls.window.exists);

    app.mainForm.VerGrafico();
    EXPECT_TRUE(app.graphs.trend.controls.window.visible);
}

TEST_F(GraphInTheProgram, TheRunningLoopSamplesTheLinkedPanelOncePerTick) {
    app.mainForm.addressing.LinkGraph(1);
    app.graphs.graphSettings.BindPicked(0, 2);
    app.settings.panelStation[1] = 2;
    controller.blocks[2 * 256 + 0] = {0, 0, 0x10, 0x01};  // item 2 = 0x0110
    // A cycle of three panels takes 720 ms: each tick's sample is taken before the next change.
    loop.schedule(1900, [this] { controller.blocks[2 * 256 + 0][2] = 0x20; });
    runUntil(3900);
    EXPECT_EQ(graph().sampleIndex, 3);  // ticks at 1000, 2000 and 3000 ms
    EXPECT_EQ(graph().samples[0][0], 0x110);
    EXPECT_EQ(graph().samples[0][1], 0x120);
    EXPECT_EQ(graph().samples[0][2], 0x120);
    EXPECT_EQ(settingsWindow().lbValor[0].caption, "288");
    EXPECT_TRUE(app.graphs.trend.controls.window.exists);
    EXPECT_FALSE(app.graphs.trend.controls.window.visible);
}

TEST_F(GraphInTheProgram, TheOwnChannelFeedsTheCurvesWhenTheGraphIsLinkedToIt) {
    app.mainForm.addressing.LinkGraph(GRAPH_LINK_OWN);
    app.graphs.graphSettings.BindPicked(0, 15);
    controller.blocks[1 * 256 + 0][15] = 200;
    runUntil(1500);
    EXPECT_FALSE(sentWith(CMD_GRAPH_CHANNEL).empty());
    EXPECT_EQ(graph().sampleIndex, 1);
    EXPECT_EQ(graph().samples[0][0], 200);
}

TEST_F(GraphInTheProgram, AnAddressChangeOfTheLinkedPanelNamesTheListEntries) {
    app.files.equNames[16 + 3] = "MOTOR";
    app.graphs.graphSettings.BindPicked(1, 3);
    app.mainForm.addressing.SetAddressText(1, "16");  // not the linked panel
    EXPECT_EQ(settingsWindow().cbBind[0].items[3], "3");
    app.mainForm.addressing.SetAddressText(0, "16");
    EXPECT_EQ(settingsWindow().cbBind[0].items[3], "3 MOTOR");
    EXPECT_EQ(settingsWindow().cbBind[0].items[4], "4 ");
    EXPECT_EQ(settingsWindow().cbBind[1].selected, -1);
    EXPECT_EQ(graph().curveItem[1], 3);
}

}  // namespace
}  // namespace visor::test
