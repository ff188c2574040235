// The traffic monitor over a whole application on the simulated clock: one record per exchange
// with its outcome, when its request went out, the line's speed and the time to the reply; some
// bytes of a reply and the stale bytes dropped before a request; the counters, the pause, the cap of
// 1000 lines, the CSV text, and nothing recorded while its window is closed.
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
    TrafficMonitorTest() : monitor(app.link.frames, desktop) {
#if defined(_WIN32)
        _putenv_s("TZ", "UTC0");
        _tzset();
#else
        setenv("TZ", "UTC", 1);
        tzset();
#endif
        app.Start();
        port.open();
        for (int p = 1; p < 3; ++p) app.mainForm.SetPanelEnabled(p, false);  // panel 1 only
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
    app.mainForm.editing.ToggleEdit(0);
    app.mainForm.editing.ToggleEdit(0);  // an immediate write, not confirmed

    const auto& e = monitor.entries();
    ASSERT_EQ(e.size(), 5u);
    const TrafficOutcome expected[] = {TRAFFIC_CORRECT, TRAFFIC_TIMEOUT, TRAFFIC_BAD_CHECK,
                                       TRAFFIC_OTHER_REPLY, TRAFFIC_NOT_CONFIRMED};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e[i].outcome, expected[i]) << i;
    EXPECT_EQ(HexBytes(e[0].request).substr(0, 8), "01 0B 00");
    EXPECT_TRUE(e[1].reply.empty());
    EXPECT_EQ(monitor.counts()[TRAFFIC_TIMEOUT], 1);
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_TIMEOUT].caption, "Sin respuesta: 1");
    ASSERT_EQ(monitor.lines().size(), 5u);
    // Stamped with the moment the request went out, not the end of the exchange.
    EXPECT_EQ(monitor.lines()[1].text.substr(0, 14), "12:00:00.240  ");
    EXPECT_NE(monitor.lines()[1].text.find("->  (nada)  Sin respuesta"), std::string::npos);
}

TEST_F(TrafficMonitorTest, ClosedItRecordsNothingPausedItListsNothingAndItKeepsTheLast1000) {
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
    EXPECT_EQ(monitor.lines().size(), static_cast<std::size_t>(TRAFFIC_MAX_LINES));
    // The pause stops the list, not the counting: the read while paused counts too.
    EXPECT_EQ(monitor.counts()[TRAFFIC_CORRECT], TRAFFIC_MAX_LINES + 6);
    monitor.Clear();
    EXPECT_TRUE(monitor.entries().empty());
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_CORRECT].caption, "Correcta: 0");
    monitor.Close();
    readOnce();
    EXPECT_TRUE(monitor.entries().empty());
}

// RFC 4180: UTF-8 with a byte-order mark (spreadsheets read the accents then), a header record,
// the full date and time to the millisecond, and a field quoted where it holds a comma.
TEST_F(TrafficMonitorTest, TheCsvFileHoldsOneRecordPerExchange) {
    monitor.Show();
    controller.blocks[1 * 256 + 0] = {0x10, 0x20};
    readOnce();
    port.responder = [](const std::vector<std::uint8_t>& r) {
        std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(r[0] + 1), r[1], r[2]};
        reply.resize(19, 0);
        return std::optional<Reply>(Reply{WithCheckByte(reply), 25});  // another controller's answer
    };
    readOnce();
    const std::string path = directory + "/trafico.csv";
    desktop.fileAnswers.push_back(path);
    monitor.SaveCsv();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "fecha y hora,bit/s,ms,petición,respuesta,resultado,descartados antes\r\n"
              "2026-12-22 12:00:00.000,4800,40,01 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0A,"
              "01 0B 00 10 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3A,Correcta,\r\n"
              // The request carries the data bytes of the reply before it, as every read does.
              "2026-12-22 12:00:00.240,4800,25,01 0B 00 10 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3A,"
              "02 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 09,"
              "\"Correcta, de otro Id o bloque\",\r\n");
    ASSERT_EQ(desktop.fileDialogs.size(), 1u);
    EXPECT_TRUE(desktop.fileDialogs[0].save);
    desktop.fileAnswers.push_back(std::nullopt);  // cancel: nothing written, nothing said
    monitor.SaveCsv();
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(TrafficCsv, AFieldIsQuotedOnlyWhereItMustBe) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"Correcta", "Correcta"},
        {"", ""},
        {"Error de verificación", "Error de verificación"},
        {"Correcta, de otro Id o bloque", "\"Correcta, de otro Id o bloque\""},
        {"dice \"no\"", "\"dice \"\"no\"\"\""},
        {"una\r\ndos", "\"una\r\ndos\""},
        {"una\ndos", "\"una\ndos\""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

// A reply that stops short is shown with the bytes that came ("Incompleta: 9 de 20 bytes"); the
// rest of it, arriving after the timeout, is dropped before the next request and shown on a line
// of its own, instead of being taken for the next request's reply.
TEST_F(TrafficMonitorTest, APartialReplyAndTheBytesDroppedAfterItAreShownAsSuch) {
    monitor.Show();
    controller.blocks[1 * 256 + 0] = {0x10, 0x20, 0x30};
    const std::vector<std::uint8_t> whole = *[&] {
        const auto reply = controller.answer(FrameLink::BuildFrame([] {
            FrameBuffer f;
            f.frameFormat = 1;
            f.plcId = 1;
            f.command = CMD_READ_BLOCK;
            return f;
        }()));
        return std::optional<std::vector<std::uint8_t>>(reply->bytes);
    }();
    const std::vector<std::uint8_t> head(whole.begin(), whole.begin() + 9),
        tail(whole.begin() + 9, whole.end());
    port.responder = [&](const std::vector<std::uint8_t>&) {
        port.deliverAt(loop.nowMs() + 40, head);
        port.deliverAt(loop.nowMs() + 350, tail);  // after the 300 ms timeout
        return std::optional<Reply>();
    };
    readOnce();
    loop.runUntil(400);
    port.responder = [this](const std::vector<std::uint8_t>& r) { return controller.answer(r); };
    readOnce();

    const auto& e = monitor.entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].outcome, TRAFFIC_INCOMPLETE);
    EXPECT_EQ(e[0].reply, head);
    EXPECT_EQ(e[1].outcome, TRAFFIC_CORRECT);
    EXPECT_EQ(e[1].discarded, tail);
    EXPECT_EQ(e[1].reply, whole);
    EXPECT_EQ(app.panelData[0][0], 0x10);

    const auto& lines = monitor.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "12:00:00.000   4800 bit/s   >300 ms  " + HexBytes(e[0].request) + "  ->  " +
                                 HexBytes(head) + "  Incompleta: 9 de 20 bytes");
    EXPECT_EQ(lines[1].text, "12:00:00.400  Descartados antes de la petición: 11 bytes  " + HexBytes(tail));
    EXPECT_EQ(lines[2].text.substr(0, 39), "12:00:00.400   4800 bit/s     40 ms  01");
    EXPECT_EQ(lines[0].rgb, TrafficOutcomeRgb(TRAFFIC_INCOMPLETE));
    EXPECT_EQ(lines[1].rgb, TRAFFIC_DISCARDED_RGB);
    EXPECT_EQ(lines[2].rgb, TrafficOutcomeRgb(TRAFFIC_CORRECT));
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_INCOMPLETE].caption, "Incompleta: 1");
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_TIMEOUT].caption, "Sin respuesta: 0");
    EXPECT_EQ(monitor.controls.lbDescartados.caption, "Descartados: 1");

    // In the file the dropped bytes go with the request they were dropped before.
    const std::string csv = monitor.CsvText();
    EXPECT_NE(csv.find(",Incompleta: 9 de 20 bytes,\r\n"), std::string::npos);
    EXPECT_NE(csv.find(",Correcta," + HexBytes(tail) + "\r\n"), std::string::npos);
}

// Each line tells when its request went out, at which speed (the search changes it every two
// frames) and how long the reply took, or that the whole wait went by.
TEST_F(TrafficMonitorTest, EachLineTellsTheSendingTimeTheSpeedAndTheTimeToTheReply) {
    monitor.Show();
    const struct {
        int baud;
        long long replyDelayMs;  // -1: no reply
        const char* columns;     // after the time of day
    } cases[] = {
        {4800, 40, "   4800 bit/s     40 ms  "},
        {9600, 7, "   9600 bit/s      7 ms  "},
        {1200, 299, "   1200 bit/s    299 ms  "},
        {2400, -1, "   2400 bit/s   >300 ms  "},
    };
    for (const auto& c : cases) {
        app.link.frames.settings.baudRate = static_cast<std::int16_t>(c.baud);
        controller.silent[1] = c.replyDelayMs < 0;
        controller.replyDelayMs = c.replyDelayMs;
        loop.runUntil(loop.nowMs() + 1000);  // the line quiet for a second between the cases
        readOnce();
        const SentFrame& request = port.sent.back();
        const TrafficEntry& entry = monitor.entries().back();
        EXPECT_EQ(entry.sentWallClockMs, loop.wallClockMs() - loop.nowMs() + request.atMs) << c.baud;
        EXPECT_EQ(entry.baudRate, c.baud);
        EXPECT_EQ(entry.waitedMs, c.replyDelayMs < 0 ? 300 : c.replyDelayMs);
        const std::string& line = monitor.lines().back().text;
        EXPECT_EQ(line.substr(0, 12), TimeOfDay(entry.sentWallClockMs));
        EXPECT_EQ(line.substr(12, std::string(c.columns).size()), c.columns) << line;
    }
}

TEST_F(TrafficMonitorTest, PauseStopsTheListNotTheCountingAndReopeningFollowsAgain) {
    monitor.Show();
    readOnce();
    monitor.TogglePause();
    readOnce();
    readOnce();
    EXPECT_EQ(monitor.entries().size(), 1u);
    EXPECT_EQ(monitor.lines().size(), 1u);
    EXPECT_EQ(monitor.controls.lstTrafico, (TrafficListRange{0, 1}));
    EXPECT_EQ(monitor.counts()[TRAFFIC_CORRECT], 3);
    EXPECT_EQ(monitor.controls.lbCuenta[TRAFFIC_CORRECT].caption, "Correcta: 3");

    monitor.Close();
    monitor.Show();
    EXPECT_FALSE(monitor.paused());
    EXPECT_EQ(monitor.controls.cmdPausa.caption, "&Pausa");
    readOnce();
    EXPECT_EQ(monitor.entries().size(), 2u);
    EXPECT_EQ(monitor.controls.lstTrafico, (TrafficListRange{0, 2}));

    // "&Borrar" empties the list; its numbering goes on, so that a window knows what to drop.
    monitor.Clear();
    EXPECT_EQ(monitor.controls.lstTrafico, (TrafficListRange{2, 2}));
    EXPECT_TRUE(monitor.lines().empty());
    readOnce();
    EXPECT_EQ(monitor.controls.lstTrafico, (TrafficListRange{2, 3}));
}

}  // namespace
}  // namespace visor::test
