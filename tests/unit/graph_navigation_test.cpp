// Scrolling and zooming by the spin buttons, GOTO, the zoom rectangle with its stack of saved
// views, the pointer's read-outs and "Nuevo X".
#include "trend_graph_fixture.h"

namespace visor::test {
namespace {

constexpr int LEFT = 1, RIGHT = 2;

class GraphNavigation : public TrendGraphFixture {
protected:
    GraphNavigation() { trend.ShowGraph(); }
    // View as left, right, top, bottom.
    std::array<float, 4> edges() const {
        // Width and height are signed: Y runs upwards, so the default height is -800 and the
        // bottom edge comes out as 800 - 800 = 0.
        const PictureCoordinates g = view();
        return {g.left, g.left + g.width, g.top, g.top + g.height};
    }
    void drag(int button, float x0, float y0, float x1, float y1) {
        trend.PictureMouseDown(button, x0, y0);
        trend.PictureMouseMove(x1, y1);
        trend.PictureMouseUp(button, x1, y1);
    }
};

TEST_F(GraphNavigation, SpinButtonsScrollAndZoomFromTheDefaultView) {
    struct Case {
        GraphSpin spin;
        bool up;
        std::array<float, 4> edges;  // left, right, top, bottom afterwards
    };
    // Steps are fixed amounts, not shares of the range: SP_Y1 moves a height of 800 by 10, not by
    // 8. The two scale spins run opposite ways: down narrows X to 10..990 but widens Y to
    // 810..-10.
    const Case cases[] = {
        {SP_X1, true, {10, 1010, 800, 0}},        {SP_X1, false, {-10, 990, 800, 0}},
        {SP_X10, true, {100, 1100, 800, 0}},      {SP_X10, false, {-100, 900, 800, 0}},
        {SP_XSCALE, false, {10, 990, 800, 0}},    {SP_XSCALE, true, {-10, 1010, 800, 0}},
        {SP_Y1, true, {0, 1000, 810, 10}},        {SP_Y10, false, {0, 1000, 700, -100}},
        {SP_Y100, true, {0, 1000, 1800, 1000}},   {SP_YSCALE, false, {0, 1000, 810, -10}},
        {SP_YSCALE, true, {0, 1000, 790, 10}},    {SP_YSCALE10, false, {0, 1000, 900, -100}},
        {SP_YSCALE10, true, {0, 1000, 700, 100}},
    };
    for (const Case& c : cases) {
        // Without this reset through the boxes, a case would start from the view the previous one
        // had moved.
        settingsWindow.SetText(BOX_X1, "0");
        settingsWindow.SetText(BOX_X2, "1000");
        settingsWindow.SetText(BOX_Y1, "800");
        settingsWindow.SetText(BOX_Y2, "0");
        trend.ApplyGraphSettings();
        c.up ? trend.SpinUp(c.spin) : trend.SpinDown(c.spin);
        EXPECT_EQ(edges(), c.edges) << c.spin << (c.up ? " up" : " down");
        // The range boxes, and so the applied view, keep their values.
        EXPECT_EQ(graph.viewX2, 1000) << c.spin;
        EXPECT_EQ(graph.viewY1, 800) << c.spin;
    }
    EXPECT_EQ(scaleV.texts.front(), "100");  // the strips follow the last view
}

TEST_F(GraphNavigation, GotoMovesTheBottomEdgeAndKeepsTheHeight) {
    trend.SetGotoText("100");
    // A key other than Return leaves the view alone, although the text already reads 100.
    trend.GotoKeyPress('1');
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 800, 0}));
    trend.GotoKeyPress(KEY_RETURN);
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 900, 100}));
    trend.SetGotoText("-50.5");
    trend.GotoKeyPress(KEY_RETURN);
    // The height of 800 is kept, so the top becomes -50.5 + 800 = 749.5, which a float holds
    // exactly.
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 749.5f, -50.5f}));
    EXPECT_EQ(graph.viewY1, 800);  // not stored
}

TEST_F(GraphNavigation, ARectangleBecomesTheViewAndAtrasTakesItBack) {
    trend.PictureMouseDown(LEFT, 300, 100);
    EXPECT_TRUE(trend.controls.Line1[0].visible);
    trend.PictureMouseMove(100, 500);
    // Sides 0 and 3 meet at the corner where the button went down, (300, 100); the pointer is at
    // the opposite corner.
    EXPECT_EQ(trend.controls.Line1[0], (OverlayLine{100, 100, 300, 100, true}));
    EXPECT_EQ(trend.controls.Line1[3], (OverlayLine{300, 500, 300, 100, true}));
    trend.PictureMouseUp(LEFT, 100, 500);
    EXPECT_FALSE(trend.controls.Line1[2].visible);
    // The drag ran leftwards and upwards, yet the edges come out ordered: the smaller X is left,
    // the larger Y is top.
    EXPECT_EQ(edges(), (std::array<float, 4>{100, 300, 500, 100}));
    EXPECT_EQ(settingsWindow.controls.txtX1.text, "100");
    EXPECT_EQ(settingsWindow.controls.txtY1.text, "500");
    EXPECT_EQ(graph.viewX2, 300);
    EXPECT_TRUE(trend.controls.cmdZoomBack.enabled);

    trend.ZoomBack();
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 800, 0}));
    EXPECT_EQ(graph.viewY1, 800);
    EXPECT_FALSE(trend.controls.cmdZoomBack.enabled);
    trend.ZoomBack();  // nothing left to take back
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 800, 0}));
}

TEST_F(GraphNavigation, ElevenViewsFillTheStackAndElevenBacksReturnToTheFirst) {
    // Drag i selects 10i to 10i + 500, so from the second on it ends 10 beyond the current right
    // edge and is still accepted.
    for (int i = 0; i < ZOOM_STACK_SIZE; ++i) drag(LEFT, 10.0f * i, 700, 10.0f * i + 500, 100);
    EXPECT_EQ(trend.zoomDepth(), ZOOM_STACK_SIZE);
    const auto eleventh = edges();
    EXPECT_EQ(eleventh, (std::array<float, 4>{100, 600, 700, 100}));
    // A full stack refuses the new view rather than dropping the oldest, which is why the backs
    // below still reach the first view.
    drag(LEFT, 0, 50, 20, 10);  // the twelfth changes nothing
    EXPECT_EQ(edges(), eleventh);
    EXPECT_EQ(trend.zoomDepth(), ZOOM_STACK_SIZE);

    for (int i = 0; i < ZOOM_STACK_SIZE; ++i) {
        EXPECT_TRUE(trend.controls.cmdZoomBack.enabled) << i;
        trend.ZoomBack();
    }
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 800, 0}));
    EXPECT_FALSE(trend.controls.cmdZoomBack.enabled);
}

// A click without dragging would save a view without size, which the graph could not open with.
TEST_F(GraphNavigation, AClickOrARightDragSavesNoView) {
    drag(LEFT, 400, 300, 400, 300);
    // This drag is 100 wide but has no height, so one missing dimension is enough to reject it.
    drag(LEFT, 400, 300, 500, 300);
    drag(RIGHT, 100, 700, 300, 200);
    EXPECT_EQ(trend.zoomDepth(), 0);
    EXPECT_FALSE(trend.controls.cmdZoomBack.enabled);
    EXPECT_EQ(edges(), (std::array<float, 4>{0, 1000, 800, 0}));
    trend.Close();
    trend.ShowGraph();
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(GraphNavigation, NuevoXMovesTheWritePositionInsideTheBuffer) {
    bind(0, 0);
    trend.SetNuevoX(true);
    trend.PictureMouseDown(LEFT, 250.6f, 400);
    trend.PictureMouseUp(LEFT, 250.6f, 400);
    EXPECT_FALSE(trend.controls.chkNuevoX.checked);
    // The position keeps its fraction, while the buffer slot is rounded: 250.6 writes to 251, then
    // 251.6 to 252. The line is drawn at the unrounded positions.
    EXPECT_EQ(graph.sampleIndex, 250.6f);
    sample(all(7));
    sample(all(8));
    EXPECT_EQ(graph.samples[0][251], 7);
    EXPECT_EQ(graph.samples[0][252], 8);
    EXPECT_EQ(gr.linesOf(15).back(), (DrawnLine{250.6f, 7, 251.6f, 8, 15}));

    // Positions outside the buffer are held at its ends, -30 at 0 and 1200 at 1000. The switch is
    // set again in each pass because a left click clears it.
    for (float x : {-30.0f, 1200.0f}) {
        trend.SetNuevoX(true);
        trend.PictureMouseDown(LEFT, x, 400);
        trend.PictureMouseUp(LEFT, x, 400);
        EXPECT_EQ(graph.sampleIndex, x < 0 ? 0 : 1000);
    }
    // A right click leaves the switch on for the next left click.
    trend.SetNuevoX(true);
    trend.PictureMouseDown(RIGHT, 5, 400);
    trend.PictureMouseUp(RIGHT, 5, 400);
    EXPECT_TRUE(trend.controls.chkNuevoX.checked);
}

TEST_F(GraphNavigation, ThePointerShowsItsCoordinatesAndTheCrosshair) {
    trend.PictureMouseMove(250.64f, 99.96f);
    EXPECT_EQ(trend.controls.lbXY.caption, "250.6\r\n100.0");
    EXPECT_FALSE(trend.controls.lbInd.visible);
    EXPECT_FALSE(trend.controls.Line2.visible);

    trend.SetEjes(true);
    trend.SetViewXYBox(true);
    // The setting stores on as -1 and off as 0, not as 1 and 0.
    EXPECT_EQ(settings.showCoordinates, -1);
    trend.PictureMouseMove(800, 300);
    // The crosshair spans the whole view: one line from the left to the right edge, the other from
    // top to bottom.
    EXPECT_EQ(trend.controls.Line2, (OverlayLine{0, 300, 1000, 300, true}));
    EXPECT_EQ(trend.controls.Line3, (OverlayLine{800, 800, 800, 0, true}));
    EXPECT_TRUE(trend.controls.lbInd.visible);
    EXPECT_EQ(trend.controls.lbInd.caption, "800.0\r\n300.0");
    // Right half: the box to the left of the pointer; Y below half the height: below it (where
    // that fits; the places that would leave the drawing are in graph_scales_test).
    const float w = 735.0f * 1000 / 6735, h = 615.0f * -800 / 5580;
    // The box size is converted to view units, about 109.1 wide and -88.2 high, and the gap is a
    // thirtieth of the view. That puts left near 657.5 and top near 185.2; h is negative, so
    // adding it moves down.
    EXPECT_FLOAT_EQ(trend.controls.lbInd.left, 800 - w - 1000.0f / 30);
    EXPECT_FLOAT_EQ(trend.controls.lbInd.top, 300 + h - 800.0f / 30);
    trend.PictureMouseMove(200, 700);
    EXPECT_FLOAT_EQ(trend.controls.lbInd.left, 200 + 1000.0f / 30);
    EXPECT_FLOAT_EQ(trend.controls.lbInd.top, 700 - 800.0f / 30);

    // Leaving by the corner hides the crosshair but keeps the box, which goes once the pointer
    // reaches the background.
    trend.CornerMouseMove();
    EXPECT_FALSE(trend.controls.Line2.visible);
    EXPECT_TRUE(trend.controls.lbInd.visible);
    trend.BackgroundMouseMove();
    EXPECT_FALSE(trend.controls.lbInd.visible);
    trend.SetViewXYBox(false);
    EXPECT_EQ(settings.showCoordinates, 0);
}

}  // namespace
}  // namespace visor::test
