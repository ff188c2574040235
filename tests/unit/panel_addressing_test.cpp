// The base address (dialog, spin buttons, region switch), the identifier, the graph link menu
// and the row marks.
#include "monitor/panel_addressing.h"

#include <gtest/gtest.h>

#include <functional>

#include "panel_fixture.h"

namespace visor::test {
namespace {

class PanelAddressingTest : public PanelFixture {
protected:
    // The graph settings window's side: it rebuilds its curve lists for the panel.
    PanelAddressingTest() {
        bindingLists = view.namesRewritten.connect([this](int p) { bindingRefreshes.push_back(p); });
    }

    void setBase(int p, int base) {
        addressing.SetAddressText(p, std::to_string(base));
        ASSERT_EQ(settings.panelBase[p], base);
        bindingRefreshes.clear();
    }
    std::vector<int> bindingRefreshes;
    Connection bindingLists;
};

struct AddressAnswer {
    std::string answer;
    int base;          // base afterwards
    std::string text;  // txtDireccion afterwards
    bool refused;
};

TEST_F(PanelAddressingTest, AddressDialogAnswers) {
    const AddressAnswer cases[] = {
        {"100", 96, "96", false},  {"700", 688, "688", false},   {"688", 688, "688", false},
        {"17.9", 16, "16", false}, {"  48abc", 48, "48", false}, {"abc", 0, "0", false},
        {"-20", 0, "0", false},  // no request can carry a negative address
        {"-5", 0, "0", false},     {"704", 32, "32", true},      {"99999999999999999999", 32, "32", true},
        {"1e30", 32, "32", true},  {"", 32, "32", false},  // also Cancel: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + c.answer + '"');
        setBase(1, 32);
        desktop.messages.clear();
        desktop.inputs.clear();
        desktop.answers = {c.answer};
        addressing.NewAddressDialog(1);
        ASSERT_EQ(desktop.inputs.size(), 1u);
        EXPECT_EQ(desktop.inputs[0].prompt,
                  "Esriba la nueva dirección de memoria del PLC: se ajustará automáticamente");
        EXPECT_EQ(desktop.inputs[0].title, "Nueva dirección");
        EXPECT_EQ(desktop.inputs[0].defaultAnswer, "32");
        EXPECT_EQ(settings.panelBase[1], c.base);
        EXPECT_EQ(panel(1).txtDireccion.text, c.text);
        if (c.refused) {
            ASSERT_EQ(desktop.messages.size(), 1u);
            EXPECT_EQ(desktop.messages[0].text, "El valor máximo es 688");
            EXPECT_EQ(desktop.messages[0].title, "Error");
            EXPECT_EQ(desktop.messages[0].style, MB_ICON_STOP);
            EXPECT_TRUE(bindingRefreshes.empty());
        } else {
            EXPECT_TRUE(desktop.messages.empty());
        }
        const int firstRow = c.base < 576 ? c.base : 512 + (c.base - 576) / 2;
        EXPECT_EQ(cell(1, 1, 0), std::to_string(firstRow));
    }
}

// While the panel edits or holds a committed write the address and identifier work as in
// monitoring, without a box (a held spin arrow repeats many times a second): the commit decides
// where the values go (acquisition_test.cpp).
TEST_F(PanelAddressingTest, AddressAndIdWorkWhileThePanelHoldsAnEdit) {
    struct Change {
        const char* name;
        std::function<void()> run;
        int base, station;  // afterwards
    };
    const Change changes[] = {
        {"address up", [this] { addressing.SpinUp(1); }, 80, 5},
        {"address down", [this] { addressing.SpinDown(1); }, 48, 5},
        {"address x3 up", [this] { addressing.SpinX3Up(1); }, 112, 5},
        {"address x3 down", [this] { addressing.SpinX3Down(1); }, 16, 5},
        {"address dialog", [this] { addressing.NewAddressDialog(1); }, 192, 5},
        {"id up", [this] { addressing.SpinIdUp(1); }, 64, 6},
        {"id down", [this] { addressing.SpinIdDown(1); }, 64, 4},
        {"id dialog", [this] { addressing.IdMouseUp(1); }, 64, 200},
    };
    for (int mode : {MODE_IDLE, MODE_EDITING, MODE_WRITE_PENDING}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            settings.panelMode[1] = MODE_IDLE;
            setBase(1, 64);
            settings.panelStation[1] = 5;
            settings.panelMode[1] = static_cast<std::int16_t>(mode);
            desktop.messages.clear();
            desktop.answers = {"200"};
            c.run();
            EXPECT_EQ(settings.panelBase[1], c.base);
            EXPECT_EQ(panel(1).txtDireccion.text, std::to_string(c.base));
            EXPECT_EQ(settings.panelStation[1], c.station);
            EXPECT_TRUE(desktop.messages.empty());
            EXPECT_EQ(settings.panelMode[1], mode);
        }
    }
    settings.panelMode[1] = MODE_EDITING;
    setBase(1, 0);
    for (int tick = 0; tick < 50; ++tick) addressing.SpinUp(1);
    EXPECT_EQ(settings.panelBase[1], 688);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PanelAddressingTest, AnAddressChangeRedrawsAddressAndNamesOnce) {
    for (int a = 0; a < EQU_NAME_COUNT; ++a) equNames[a] = "N" + std::to_string(a);
    setBytes(2, {42});
    view.RefreshSource(2);
    addressing.SetAddressText(2, "100");
    EXPECT_EQ(bindingRefreshes, std::vector<int>{2});  // the normalised text does not run it again
    EXPECT_EQ(cell(2, 1, 0), "96");
    EXPECT_EQ(cell(2, 16, 0), "111");
    EXPECT_EQ(cell(2, 1, 4), "N96");
    EXPECT_EQ(cell(2, 16, 4), "N111");
    EXPECT_EQ(cell(2, 1, 2), "42");  // the value columns wait for the next read

    addressing.SetAddressText(2, "96");  // same text: nothing runs
    EXPECT_EQ(bindingRefreshes, std::vector<int>{2});
    bindingLists.disconnect();
    addressing.SetAddressText(2, "112");
    EXPECT_EQ(settings.panelBase[2], 112);
}

TEST_F(PanelAddressingTest, MovingIntoTheWordRegionSwitchesTheAddressColumnOnly) {
    for (int a = 0; a < EQU_NAME_COUNT; ++a) equNames[a] = "N" + std::to_string(a);
    setBase(0, 560);
    EXPECT_EQ(cell(0, 1, 0), "560");
    EXPECT_EQ(cell(0, 16, 4), "N575");
    addressing.SpinUp(0);
    EXPECT_EQ(settings.panelBase[0], 576);
    const char* expected[] = {"512", "", "513", "", "514", "", "515", "",
                              "516", "", "517", "", "518", "", "519", ""};
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(cell(0, r, 0), expected[r - 1]) << r;
    EXPECT_EQ(cell(0, 1, 4), "N560");  // names are not rewritten in the word region
    addressing.SpinDown(0);
    EXPECT_EQ(cell(0, 2, 0), "561");
}

struct SpinCase {
    int from;
    void (PanelAddressing::*spin)(int);
    int to;
};

TEST_F(PanelAddressingTest, SpinButtonsStepAndStopAtTheEnds) {
    const SpinCase cases[] = {
        {96, &PanelAddressing::SpinUp, 112},    {96, &PanelAddressing::SpinDown, 80},
        {688, &PanelAddressing::SpinUp, 688},   {0, &PanelAddressing::SpinDown, 0},
        {96, &PanelAddressing::SpinX3Up, 144},  {96, &PanelAddressing::SpinX3Down, 48},
        {672, &PanelAddressing::SpinX3Up, 688}, {32, &PanelAddressing::SpinX3Down, 0},
        {16, &PanelAddressing::SpinDown, 0},    {656, &PanelAddressing::SpinX3Up, 688},
    };
    for (const auto& c : cases) {
        setBase(0, c.from);
        (addressing.*c.spin)(0);
        EXPECT_EQ(settings.panelBase[0], c.to) << "from " << c.from;
        EXPECT_EQ(panel(0).txtDireccion.text, std::to_string(c.to));
    }
    EXPECT_TRUE(desktop.messages.empty());
}

struct IdAnswer {
    std::string answer;
    int station;
    bool refused;
};

TEST_F(PanelAddressingTest, IdentifierDialogAnswers) {
    const IdAnswer cases[] = {
        {"7", 7, false},     {"1", 1, false},
        {"255", 255, false}, {"7.6", 8, false},
        {"0", 3, true},      {"256", 3, true},
        {"-1", 3, true},     {"abc", 3, true},
        {"", 3, false},      {"99999999999999999999", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + c.answer + '"');
        settings.panelStation[2] = 3;
        panel(2).lbId.caption = "3";
        desktop.messages.clear();
        desktop.inputs.clear();
        desktop.answers = {c.answer};
        addressing.IdMouseDown(2);
        EXPECT_TRUE(panel(2).lbId.pressed);
        addressing.IdMouseUp(2);
        EXPECT_FALSE(panel(2).lbId.pressed);
        ASSERT_EQ(desktop.inputs.size(), 1u);
        EXPECT_EQ(desktop.inputs[0].prompt, "Esriba el nuevo valor de Id del PLC: debe ser entre 1 y 255");
        EXPECT_EQ(desktop.inputs[0].title, "Nuevo Id");
        EXPECT_EQ(desktop.inputs[0].defaultAnswer, "3");
        EXPECT_EQ(settings.panelStation[2], c.station);
        EXPECT_EQ(panel(2).lbId.caption, std::to_string(c.station));
        if (c.refused) {
            ASSERT_EQ(desktop.messages.size(), 1u);
            EXPECT_EQ(desktop.messages[0].text, "El valor de Id debe ser entre 1 y 255");
            EXPECT_EQ(desktop.messages[0].title, "Error");
            EXPECT_EQ(desktop.messages[0].style, MB_ICON_STOP);
        } else {
            EXPECT_TRUE(desktop.messages.empty());
        }
    }
}

TEST_F(PanelAddressingTest, IdentifierSpinStopsAtOneAndAt255) {
    settings.panelStation[1] = 2;
    addressing.SpinIdDown(1);
    EXPECT_EQ(settings.panelStation[1], 1);
    addressing.SpinIdDown(1);
    EXPECT_EQ(settings.panelStation[1], 1);
    EXPECT_EQ(panel(1).lbId.caption, "1");
    settings.panelStation[1] = 254;
    addressing.SpinIdUp(1);
    addressing.SpinIdUp(1);
    EXPECT_EQ(settings.panelStation[1], 255);
    EXPECT_EQ(panel(1).lbId.caption, "255");
    EXPECT_EQ(settings.panelStation[0], 1);
}

TEST_F(PanelAddressingTest, LinkGraphMovesTheOnlyCheckMark) {
    for (int j : {1, 3, 0, 2}) {
        addressing.LinkGraph(j);
        EXPECT_EQ(graph.graphLink, j);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(window.menus.mnVincPnl[i].checked, i == j) << j << " " << i;
    }
}

TEST_F(PanelAddressingTest, RightButtonMarksTheCurrentRowAtTheNextRefresh) {
    setBytes(1, {5, 6, 7});
    view.RefreshSource(1);
    grid(1).row = 2;
    addressing.GridMouseDown(1, MOUSE_LEFT, 4, 1);
    EXPECT_EQ(window.popupMenu.asked, 0u);
    EXPECT_EQ(addressing.popupRow, 0);
    EXPECT_EQ(grid(1).row, 2);

    addressing.GridMouseDown(1, MOUSE_RIGHT, -1, -1);  // not on a cell: the current row
    EXPECT_EQ(window.popupMenu.asked, 1u);
    EXPECT_EQ(addressing.popupRow, 2);
    EXPECT_EQ(addressing.popupPanel, 1);
    grid(1).row = 9;  // "Marcar" acts on the row of the press
    addressing.ToggleRowMark();
    EXPECT_EQ(rowMarked[2][1], 1);
    EXPECT_EQ(cell(1, 2, 2), "6");  // not shown until the panel is redrawn
    view.RefreshSource(1);
    EXPECT_EQ(cell(1, 2, 2), "*");

    addressing.ToggleRowMark();
    EXPECT_EQ(rowMarked[2][1], 0);
    view.RefreshSource(1);
    EXPECT_EQ(cell(1, 2, 2), "6");
    EXPECT_EQ(rowMarked[2][0], 0);
}

}  // namespace
}  // namespace visor::test
