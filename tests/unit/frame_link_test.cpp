// Frame exchange: the bytes on the line, the timeout and the pause on the simulated clock. Every
// request and reply is written out as the hex bytes seen on the line, check byte included.
#include "link/frame_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "0b 0B 00" -> {0x0B, 0x0B, 0x00}. A typing mistake in a table throws and fails its test.
Bytes Hex(std::string_view text) {
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        if (c == ' ') continue;
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) throw std::invalid_argument("not a hex digit in \"" + std::string(text) + "\"");
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits in \"" + std::string(text) + "\"");
    return bytes;
}

// The other way, "0B 0B 00", so that a failing comparison shows both frames as the tables write them.
std::string Text(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string Canonical(std::string_view hex) { return Text(Hex(hex)); }

// Data elements 0..15 of the frame buffer as bytes.
Bytes DataOf(const FrameBuffer& f) {
    Bytes bytes;
    for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<std::uint8_t>(f.data[i]));
    return bytes;
}

void SetData(FrameBuffer& f, std::string_view hex) {
    const Bytes bytes = Hex(hex);
    for (std::size_t i = 0; i < bytes.size(); ++i) f.data[i] = bytes[i];
}

// The 16 data bytes all zero, and the read request of the exchange fixture for them.
constexpr const char* NO_DATA = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
constexpr const char* READ_REQUEST = "01 0B 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  0A";

struct BuildCase {
    const char* name;
    int format, plcId, command, block;
    const char* data;  // data elements from 0; the rest stay 0
    const char* expected;
};

TEST(BuildFrame, MatchesTheFramesOnTheLine) {
    const BuildCase cases[] = {
        // The three example frames of the protocol.
        {"long read", 1, 1, 0x0B, 0x2B, "",  //
         "01 0B 2B  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  21"},
        {"long write", 1, 3, 0x0A, 0x02, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
         "03 0A 02  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  0B"},
        {"short, no block byte and only four data bytes", 0, 5, 0x08, 0x77, "01 02 03 04 09 09 09",
         "05 08  01 02 03 04  09"},
        {"short write", 0, 2, 0x0A, 0x05, "AA 55 0F F0",  //
         "02 0A  AA 55 0F F0  08"},
        {"second space read, highest identifier and block", 1, 0xFF, 0x1B, 0xFF, "",
         "FF 1B FF  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  1B"},
    };
    for (const auto& c : cases) {
        FrameBuffer f;
        f.frameFormat = static_cast<std::int16_t>(c.format);
        f.plcId = static_cast<std::int16_t>(c.plcId);
        f.command = static_cast<std::int16_t>(c.command);
        f.block = static_cast<std::int16_t>(c.block);
        SetData(f, c.data);
        EXPECT_EQ(Text(FrameLink::BuildFrame(f)), Canonical(c.expected)) << c.name;
    }
}

TEST(PortSettingsText, MasksDataAndStopBits) {
    LinkSettings s;
    s.baudRate = 4800;
    s.parity = "e";
    s.dataBits = 8;
    s.stopBits = 2;
    EXPECT_EQ(PortSettingsText(s), "4800,e,8,2");
    s.dataBits = 8 + 16;
    s.stopBits = 1 + 4;
    EXPECT_EQ(PortSettingsText(s), "4800,e,8,1");
}

// Every field has a value of its own, so a field copied into its neighbour shows.
TEST(LinkSettingsInVisorIni, EachStoredFieldReachesItsLinkFieldAndBack) {
    AppSettings stored;
    stored.comPort = 5;
    stored.baudRate = 9600;
    stored.stopBits = 1;
    stored.dataBits = 7;
    stored.parity = "odd";
    stored.delayExtraMs = -20;
    stored.timeoutExtraMs = 400;
    LinkSettings link;
    link.dtrEnable = 1;
    link.busy = true;

    LoadLinkSettings(stored, link);
    EXPECT_EQ(link.comPort, 5);
    EXPECT_EQ(link.baudRate, 9600);
    EXPECT_EQ(link.stopBits, 1);
    EXPECT_EQ(link.dataBits, 7);
    EXPECT_EQ(link.parity, "o");  // the letter the settings text takes
    EXPECT_EQ(link.delayExtraMs, -20);
    EXPECT_EQ(link.timeoutExtraMs, 400);
    EXPECT_EQ(link.dtrEnable, 1);  // the link's own, never stored
    EXPECT_TRUE(link.busy);

    link.parity = "m";
    AppSettings saved;
    saved.showCoordinates = 1;
    StoreLinkSettings(link, saved);
    EXPECT_EQ(saved.comPort, 5);
    EXPECT_EQ(saved.baudRate, 9600);
    EXPECT_EQ(saved.stopBits, 1);
    EXPECT_EQ(saved.dataBits, 7);
    EXPECT_EQ(saved.parity, "m");
    EXPECT_EQ(saved.delayExtraMs, -20);
    EXPECT_EQ(saved.timeoutExtraMs, 400);
    EXPECT_EQ(saved.showCoordinates, 1);  // not the link's
}

class FrameExchange : public ::testing::Test {
protected:
    FrameExchange() : port(loop), link(port, loop, desktop) {
        port.open();
        link.frame.frameFormat = 1;
        link.frame.plcId = 1;
        link.frame.command = CMD_READ_BLOCK;
    }

    // A controller that sends `reply` back `delayMs` after each request.
    void answer(const char* reply, long long delayMs) {
        port.responder = [bytes = Hex(reply), delayMs](const Bytes&) -> std::optional<Reply> {
            return Reply{bytes, delayMs};
        };
    }

    long long exchange(bool& result) {
        const long long start = loop.nowMs();
        link.SendFrame();
        result = link.ReceiveFrame();
        return loop.nowMs() - start;
    }

    FakeEventLoop loop;
    FakeSerialPort port;
    FakeDesktop desktop;
    FrameLink link;
};

struct ExchangeCase {
    const char* name;
    int format;
    const char* dataBefore;  // the 16 data elements before the exchange
    const char* request;     // what goes on the line
    const char* reply;       // what comes back
    long long replyMs;       // after how long
    bool valid;
    long long elapsedMs;    // the reply, then the 200 ms pause
    const char* dataAfter;  // the 16 data elements after it
};

TEST_F(FrameExchange, RequestAndReplyOnTheLine) {
    const ExchangeCase cases[] = {
        {"long reply fills the data", 1, NO_DATA, READ_REQUEST,
         "01 0B 00  A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF  0A", 40, true, 40 + 200,
         "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF"},
        {"reply of another controller and command is accepted", 1, NO_DATA, READ_REQUEST,
         "09 33 01  5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A  3B", 5, true, 5 + 200,
         "5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A"},
        {"extra byte after a long reply is discarded", 1, NO_DATA, READ_REQUEST,
         "01 0B 00  07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07  0A  EE", 30, true, 30 + 200,
         "07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07"},
        {"wrong check byte keeps the data but still pauses", 1,
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
         "01 0B 00  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  0A",
         "01 0B 00  99 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  0A", 25, false, 25 + 200,
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
        {"short reply changes only the first four data elements", 0,
         "64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73",  //
         "01 0B  64 65 66 67  0A",                           //
         "01 0B  01 02 03 04  0E", 10, true, 10 + 200,       //
         "01 02 03 04 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73"},
        {"short reply with a wrong check byte changes nothing", 0,
         "64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73",  //
         "01 0B  64 65 66 67  0A",                           //
         "01 0B  01 02 03 04  0F", 10, false, 10 + 200,      //
         "64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.sent.clear();
        link.frame.frameFormat = static_cast<std::int16_t>(c.format);
        SetData(link.frame, c.dataBefore);
        answer(c.reply, c.replyMs);
        bool ok = !c.valid;
        EXPECT_EQ(exchange(ok), c.elapsedMs);
        ASSERT_EQ(port.sent.size(), 1u);
        EXPECT_EQ(Text(port.sent[0].bytes), Canonical(c.request));
        EXPECT_EQ(ok, c.valid);
        EXPECT_EQ(Text(DataOf(link.frame)), Canonical(c.dataAfter));
        EXPECT_FALSE(link.settings.busy);
        // The frame's own bytes are kept as received; whatever came after them is gone.
        const std::size_t length = c.format == 0 ? 7 : 20;
        Bytes received;
        for (std::size_t pos = 1; pos <= length; ++pos)
            received.push_back(static_cast<std::uint8_t>(link.rxBytes[pos]));
        EXPECT_EQ(Text(received), Canonical(c.reply).substr(0, 3 * length - 1));
        EXPECT_EQ(port.bytesWaiting(), 0);
    }
}

TEST_F(FrameExchange, NextReadCarriesTheDataOfTheLastReply) {
    answer("01 0B 00  A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF  0A", 40);
    bool ok = false;
    exchange(ok);
    ASSERT_TRUE(ok);
    link.SendFrame();
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(Text(port.sent[1].bytes),
              Canonical("01 0B 00  A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF  0A"));
}

TEST_F(FrameExchange, SilenceTimesOutWithoutPause) {
    struct Case {
        const char* name;
        int timeoutExtra;
        long long expectedMs;
    };
    for (const auto& c : {Case{"shortest", -150, 150}, Case{"base", 0, 300}, Case{"longest", 400, 700}}) {
        SCOPED_TRACE(c.name);
        link.settings.timeoutExtraMs = static_cast<std::int16_t>(c.timeoutExtra);
        link.frame.data[0] = 0x42;
        bool ok = true;
        EXPECT_EQ(exchange(ok), c.expectedMs);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(link.settings.busy);
        EXPECT_EQ(link.linkTimer().interval(), 0);
        EXPECT_EQ(link.frame.data[0], 0x42);
    }
}

TEST_F(FrameExchange, TimeoutCountsFromTheStartNotPerByte) {
    // A whole reply trickles in a byte every 20 ms, the last one after 380 ms: the 300 ms wait is
    // not renewed by each byte.
    const Bytes reply = Hex("01 0B 00  11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11  0A");
    port.responder = [this, reply](const Bytes&) -> std::optional<Reply> {
        for (std::size_t i = 0; i < reply.size(); ++i)
            port.deliverAt(loop.nowMs() + 20 * static_cast<long long>(i), {reply[i]});
        return std::nullopt;
    };
    bool ok = true;
    EXPECT_EQ(exchange(ok), 300);
    EXPECT_FALSE(ok);
    EXPECT_EQ(link.frame.data[0], 0);
}

TEST_F(FrameExchange, BytesBeforeTheRequestAreDiscarded) {
    // A late reply that happens to be a valid frame, waiting before the request.
    port.deliverAt(0, Hex("11 11 11  11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11  11"));
    loop.runUntil(5);
    answer("01 0B 00  22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22  0A", 50);
    bool ok = false;
    exchange(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Text(DataOf(link.frame)), Canonical("22 22 22 22 22 22 22 22 22 22 22 22 22 22 22 22"));
}

TEST_F(FrameExchange, PauseUsesDelayExtraAndTimerKeepsTicking) {
    struct Case {
        const char* name;
        int delayExtra;
        long long pauseMs;
    };
    answer("01 0B 00  01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01  0A", 10);
    for (const auto& c : {Case{"shortest", -150, 50}, Case{"base", 0, 200}, Case{"longest", 400, 600}}) {
        SCOPED_TRACE(c.name);
        link.settings.delayExtraMs = static_cast<std::int16_t>(c.delayExtra);
        bool ok = false;
        EXPECT_EQ(exchange(ok), 10 + c.pauseMs);
        EXPECT_TRUE(ok);
        EXPECT_EQ(link.linkTimer().interval(), c.pauseMs);
    }
}

TEST_F(FrameExchange, ThePauseCountsFromTheReplyWhateverItsListenersTake) {
    // The reply comes after 10 ms; its listeners (the panels, the recording, the publishing) take
    // some time of their own, here on the simulated clock. The next request may go 200 ms after
    // the reply, or as soon as they are done when they took longer.
    answer("01 0B 00  01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01  0A", 10);
    for (const long long listenersMs : {0LL, 30LL, 199LL, 250LL}) {
        SCOPED_TRACE(listenersMs);
        const long long start = loop.nowMs();
        link.SendFrame();
        const bool ok = link.ReceiveFrame([&](bool) { loop.runUntil(loop.nowMs() + listenersMs); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(loop.nowMs() - start, 10 + std::max(200LL, listenersMs));
    }
}

TEST_F(FrameExchange, ClosedPortShowsTheTxMessageAndSendsNothing) {
    port.close();
    link.SendFrame();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Error Nº 8005 en línea 0 del módulo Tx.");
    EXPECT_EQ(desktop.messages[0].title, "Error");
    EXPECT_EQ(desktop.messages[0].style, MB_ICON_EXCLAMATION);
    EXPECT_TRUE(port.sent.empty());
    bool ok = link.ReceiveFrame();
    EXPECT_FALSE(ok);
}

TEST_F(FrameExchange, UnavailableDeviceReopensThePortInsteadOfAMessage) {
    int reopened = 0;
    const Connection reopener = link.portUnavailable.connect([&] { ++reopened; });
    port.writeFailure = {ERR_PORT_UNAVAILABLE, "gone"};
    link.SendFrame();
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(FrameExchange, WaitsSleepInsteadOfSpinning) {
    answer("01 0B 00  03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03  0A", 120);
    bool ok = false;
    exchange(ok);
    EXPECT_TRUE(ok);
    // One wake-up for the reply, one for the pause tick.
    EXPECT_LE(loop.waitCount(), 3);
}

}  // namespace
}  // namespace visor::test
