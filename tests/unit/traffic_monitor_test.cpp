// The traffic monitor over a whole application on the simulated clock: one record per exchange
// with its outcome, the counters, the pause, the cap of 1000 lines, the CSV text, and nothing
// recorded while its window is closed.
#include "link/traffic_monitor.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "app_fixture.h"

namespace visor::test {
namespace {

class TrafficMonitorTest : public AppFixture {
protected:
    TrafficMonitorTest() : monitor(app.link.frames, loop, desktop) {
#if defined(_WIN32)
        _putenv_s("TZ", "UTC0");
        _tzset();
#else
        setenv("TZ", "UTC", 1);
        tzset();
#endif
        app.Start();
        port.open();
        for (int p = 1; p < 3; ++p) app.monitor.SetPanelEnabled(p, false);  // panel 1 only
    }
    void readOnce() { app.link.acquisition.RunSinglePass(); }
    TrafficMonitor monitor;
};

TEST_F(TrafficMonitorTest, EachOutcomeIsRecordedAndCounted) {
    monitor.Show();
    readOnce();  // correct
    controller.silent[1] = true;
    readOnce();  // no reply
    controller.silent[1] = false;
    port.responder = [](const std::vector<std::uint8_t>& r) {
        auto reply = WithCheckByte({r[0], r[1], r[2], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        reply.back() ^= 1;  // wrong check byte
        return std::optional<Reply>(Reply{reply, 40});
    };
    readOnce();
    port.responder = [](const std::vector<std::uint8_t>& r) {
        std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(r[0] + 1), r[1], r[2]};
        reply.resize(19, 0);
        return std::optional<Reply>(Reply{WithCheckByte(reply), 40});  // another controller's answer
    };
    readOnce();
    port.responder = [this](const std::vector<std::uint8_t>& r) { return controller.answer(r); };
    controller.confirmWrites = false;
    app.monitor.editing.ToggleEdit(0);
    app.monitor.editing.ToggleEdit(0);  // an immediate write, not confirmed

    const auto& e = monitor.entries();
    ASSERT_EQ(e.size(), 5u);
    const TrafficOutcome expected[] = {TRAFFIC_CORRECT, TRAFFIC_TIMEOUT, TRAFFIC_BAD_CHECK,
                                       TRAFFIC_OTHER_REPLY, TRAFFIC_NOT_CONFIRMED};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e[i].outcome, expected[i]) << i;
    EXPECT_EQ(HexBytes(e[0].request).substr(0, 8), "01 0B 00");
    EXPECT_TRUE(e[1].reply.empty());
    EXPECT_EQ(monitor.counts()[TRAFFIC_TIMEOUT], 1);
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_TIMEOUT].caption, "Sin respuesta: 1");
    ASSERT_EQ(monitor.controls.lstTrafico.size(), 5u);
    EXPECT_EQ(monitor.controls.lstTrafico[1].substr(0, 14), "12:00:00.540  ");
    EXPECT_NE(monitor.controls.lstTrafico[1].find("->  (nada)  Sin respuesta"), std::string::npos);
}

TEST_F(TrafficMonitorTest, ClosedItRecordsNothingPausedNeitherAndItKeepsTheLast1000) {
    readOnce();
    EXPECT_TRUE(monitor.entries().empty());
    monitor.Show();
    monitor.TogglePause();
    EXPECT_EQ(monitor.controls.cmdPausa.caption, "&Seguir");
    readOnce();
    EXPECT_TRUE(monitor.entries().empty());
    monitor.TogglePause();
    for (int i = 0; i < TRAFFIC_MAX_LINES + 5; ++i) readOnce();
    EXPECT_EQ(monitor.entries().size(), static_cast<std::size_t>(TRAFFIC_MAX_LINES));
    EXPECT_EQ(monitor.controls.lstTrafico.size(), static_cast<std::size_t>(TRAFFIC_MAX_LINES));
    EXPECT_EQ(monitor.counts()[TRAFFIC_CORRECT], TRAFFIC_MAX_LINES + 5);
    monitor.Clear();
    EXPECT_TRUE(monitor.entries().empty());
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_CORRECT].caption, "Correcta: 0");
    monitor.Close();
    readOnce();
    EXPECT_TRUE(monitor.entries().empty());
}

TEST_F(TrafficMonitorTest, TheCsvFileHoldsOneLinePerExchange) {
    monitor.Show();
    controller.blocks[1 * 256 + 0] = {0x10, 0x20};
    readOnce();
    const std::string path = directory + "/trafico.csv";
    desktop.fileAnswers.push_back(path);
    monitor.SaveCsv();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text,
              "hora,peticion,respuesta,resultado\r\n"
              "12:00:00.240,01 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0A,"
              "01 0B 00 10 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3A,Correcta\r\n");
    ASSERT_EQ(desktop.fileDialogs.size(), 1u);
    EXPECT_TRUE(desktop.fileDialogs[0].save);
    desktop.fileAnswers.push_back(std::nullopt);  // cancel: nothing written, nothing said
    monitor.SaveCsv();
    EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace visor::test
