// The peripheral status window: its requests through slot 5 while it is open, and its labels as
// a table of status blocks.
#include "files/peripheral_form.h"

#include "app_fixture.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the real application against a fake controller. Panel 1 sits at station 4 and all three
// panels are switched off, so a frame seen on the port during a pass comes from the status window
// and not from ordinary panel polling.
class PeripheralWindowTest : public AppFixture {
protected:
    PeripheralWindowTest() {
        app.Start();
        port.open();
        // Stations become 4, 5 and 6. The 4 is repeated in setStatus, in silent[4] and in the
        // expected first frame byte, so these change together.
        for (int p = 0; p < 3; ++p) app.settings.panelStation[p] = static_cast<std::int16_t>(p + 4);
        // Panel 1 switched off: the status still comes from its controller.
        app.mainForm.SetPanelEnabled(0, false);
        app.settings.panelEnabled[1] = app.settings.panelEnabled[2] = 0;
    }

    // The key is the station times 256 plus the block number: 4 * 256 + 0x80 = 0x480. The same
    // 0x80 is what statusRequests looks for in byte 2 of a sent frame.
    void setStatus(const std::array<std::uint8_t, 16>& block) { controller.blocks[4 * 256 + 0x80] = block; }
    std::vector<SentFrame> statusRequests() const {
        std::vector<SentFrame> out;
        for (const auto& f : port.sent)
            if (f.bytes[2] == 0x80) out.push_back(f);
        return out;
    }
    PeripheralWindowControls& controls() { return app.files.peripheralForm.controls; }
};

// The pointer is stored low byte first: 0x5000 gives 0x00 in byte 14 and 0x50 in byte 15.
std::array<std::uint8_t, 16> Status(std::uint8_t b6, std::uint8_t b7, std::uint8_t b11, std::uint8_t b12,
                                    int pointer) {
    std::array<std::uint8_t, 16> block{};
    block[6] = b6;
    block[7] = b7;
    block[11] = b11;
    block[12] = b12;
    block[13] = 0x99;  // not in the pointer
    block[14] = static_cast<std::uint8_t>(pointer & 0xFF);
    block[15] = static_cast<std::uint8_t>(pointer >> 8);
    return block;
}

TEST_F(PeripheralWindowTest, ReadsTheStatusBlockOfPanelOnesControllerOnlyWhileOpen) {
    app.link.acquisition.RunSinglePass();
    EXPECT_TRUE(port.sent.empty());  // never opened: nothing asked

    EXPECT_EQ(controls().lbAlfaMsg.caption, "Si");
    EXPECT_EQ(controls().lbImpMsg.caption, "Si");
    EXPECT_EQ(controls().lmMaxMemH.caption, "");
    app.ShowPeripheralStatus();
    EXPECT_TRUE(controls().window.visible);
    EXPECT_TRUE(app.files.peripheral.chkGetMirax);
    // The printer pair AA 55 reads as loaded, the display pair 55 AA is reversed and reads "NO".
    // The room is 0x5FFF - 0x5000 = 0xFFF, or 4095 bytes.
    setStatus(Status(0xAA, 0x55, 0x55, 0xAA, 0x5000));
    app.link.acquisition.RunSinglePass();
    const auto sent = statusRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[0], 4);
    EXPECT_EQ(sent[0].bytes[1], CMD_READ_BLOCK);
    EXPECT_EQ(controls().lbImpMsg.caption, "Si");
    EXPECT_EQ(controls().lbAlfaMsg.caption, "NO");
    EXPECT_EQ(controls().lmMaxMemH.caption, "4095 bytes (0xFFF)");

    // A failed read changes nothing.
    controller.silent[4] = true;
    app.link.acquisition.RunSinglePass();
    EXPECT_EQ(statusRequests().size(), 2u);
    EXPECT_EQ(controls().lmMaxMemH.caption, "4095 bytes (0xFFF)");

    // Closed by its button or by the window's own command: no more requests; the texts stay.
    for (const bool byButton : {true, false}) {
        // Opened again in each round, because the previous round left the window closed. The
        // controller is still silent and no pass runs before the closing, so the captions are
        // those of the first good read.
        app.ShowPeripheralStatus();
        if (byButton)
            app.files.peripheralForm.Cerrar();
        else
            app.files.peripheralForm.WindowClosed();
        EXPECT_FALSE(controls().window.visible);
        const std::size_t before = port.sent.size();
        app.link.acquisition.RunSinglePass();
        EXPECT_EQ(port.sent.size(), before);
        EXPECT_EQ(controls().lbAlfaMsg.caption, "NO");
    }
}

TEST_F(PeripheralWindowTest, LabelsFollowTheStatusBlock) {
    struct Row {
        const char* name;
        std::array<std::uint8_t, 16> block;
        const char* impresora;
        const char* display;
        const char* room;
    };
    // The room is 0x5FFF minus the pointer, shown as a signed 16-bit number and as its hexadecimal
    // bits. 0x6000 gives -1 and 0xDFFF gives -32768, the lowest value that fits; 0xE000 would give
    // -32769, so the pointer itself is reported instead.
    const Row rows[] = {
        {"both loaded", Status(0xAA, 0x55, 0xAA, 0x55, 0x5050), "Si", "Si", "4015 bytes (0xFAF)"},
        {"bytes swapped", Status(0x55, 0xAA, 0x55, 0xAA, 0x5FFF), "NO", "NO", "0 bytes (0x0)"},
        {"display only", Status(0, 0, 0xAA, 0x55, 0x6000), "NO", "Si", "-1 bytes (0xFFFF)"},
        {"lowest pointer", Status(0xAA, 0x55, 0, 0, 0x0000), "Si", "NO", "24575 bytes (0x5FFF)"},
        {"last pointer that fits", Status(0, 0, 0, 0, 0xDFFF), "NO", "NO", "-32768 bytes (0x8000)"},
        {"difference too large", Status(0xAA, 0x55, 0xAA, 0x55, 0xE000), "Si", "Si",
         "Puntero fuera de rango (0xE000)"},
    };
    app.ShowPeripheralStatus();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setStatus(row.block);
        app.link.acquisition.RunSinglePass();
        EXPECT_EQ(controls().lbImpMsg.caption, row.impresora);
        EXPECT_EQ(controls().lbAlfaMsg.caption, row.display);
        EXPECT_EQ(controls().lmMaxMemH.caption, row.room);
    }
}

}  // namespace
}  // namespace visor::test
