// Frame exchange: the bytes on the line, the timeout and the pause on the simulated clock.
#include "link/frame_link.h"

#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"

namespace visor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct FrameCase {
    const char* name;
    int format, plcId, command, block;
    Bytes data;
    Bytes expected;
};

TEST(BuildFrame, MatchesTheDocumentedFrames) {
    const FrameCase cases[] = {
        {"long read", 1, 1, 0x0B, 0x2B, Bytes(16, 0),
         {0x01, 0x0B, 0x2B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x21}},
        {"long write", 1, 3, 0x0A, 0x02, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {0x03, 0x0A, 0x02, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x0B}},
        {"short", 0, 5, 0x08, 0x77, {1, 2, 3, 4, 9, 9, 9}, {0x05, 0x08, 0x01, 0x02, 0x03, 0x04, 0x09}},
    };
    for (const auto& c : cases) {
        FrameBuffer f;
        f.frameFormat = c.format;
        f.plcId = c.plcId;
        f.command = c.command;
        f.block = c.block;
        for (size_t i = 0; i < c.data.size(); ++i) f.data[i] = c.data[i];
        EXPECT_EQ(FrameLink::BuildFrame(f), c.expected) << c.name;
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

class FrameExchange : public ::testing::Test {
protected:
    FrameExchange() : port(loop), link(port, loop, desktop) {
        port.open();
        link.frame.frameFormat = 1;
        link.frame.plcId = 1;
        link.frame.command = CMD_READ_BLOCK;
    }

    // A controller that echoes identifier, command and block and sends `data` back.
    void answerWith(Bytes data, long long delayMs = 40, Bytes extra = {}) {
        port.responder = [=](const Bytes& request) -> std::optional<Reply> {
            Bytes reply(request.begin(), request.begin() + (request.size() == 20 ? 3 : 2));
            reply.insert(reply.end(), data.begin(), data.end());
            reply = WithCheckByte(reply);
            reply.insert(reply.end(), extra.begin(), extra.end());
            return Reply{reply, delayMs};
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

TEST_F(FrameExchange, ValidReplyFillsDataAndPausesAfterIt) {
    Bytes data(16);
    for (int i = 0; i < 16; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
    answerWith(data, 40);
    bool ok = false;
    EXPECT_EQ(exchange(ok), 40 + 200);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(link.settings.busy);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(link.frame.data[i], 0xA0 + i);
    // The next read carries the reply's data values.
    link.SendFrame();
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sent[1].bytes[3], 0xA0);
    EXPECT_EQ(port.sent[1].bytes[18], 0xAF);
}

TEST_F(FrameExchange, ReplyOfAnotherControllerAndCommandIsAccepted) {
    port.responder = [](const Bytes&) -> std::optional<Reply> {
        Bytes reply{0x09, 0x33, 0x01};
        reply.resize(19, 0x5A);
        return Reply{WithCheckByte(reply), 5};
    };
    bool ok = false;
    exchange(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(link.frame.data[0], 0x5A);
}

TEST_F(FrameExchange, ExtraByteAfterALongReplyIsDiscarded) {
    answerWith(Bytes(16, 7), 30, {0xEE});
    bool ok = false;
    exchange(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(link.frame.data[15], 7);
    EXPECT_EQ(link.rxBytes[20], 7 ^ 7 ^ 1 ^ 0x0B);  // a check byte, not the extra byte
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST_F(FrameExchange, WrongCheckByteKeepsDataButStillPauses) {
    for (int i = 0; i < 16; ++i) link.frame.data[i] = i;
    port.responder = [](const Bytes& request) -> std::optional<Reply> {
        Bytes reply = request;
        reply[3] = 0x99;  // check byte no longer matches
        return Reply{reply, 25};
    };
    bool ok = true;
    EXPECT_EQ(exchange(ok), 25 + 200);
    EXPECT_FALSE(ok);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(link.frame.data[i], i);
    EXPECT_FALSE(link.settings.busy);
}

TEST_F(FrameExchange, SilenceTimesOutWithoutPause) {
    struct Case {
        int timeoutExtra;
        long long expectedMs;
    };
    for (auto c : {Case{-150, 150}, Case{0, 300}, Case{400, 700}}) {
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
    // Bytes trickle in every 20 ms, the last one after 380 ms: the 300 ms wait is not renewed.
    port.responder = [this](const Bytes& request) -> std::optional<Reply> {
        for (size_t i = 0; i < request.size(); ++i)
            port.deliverAt(loop.nowMs() + 20 * static_cast<long long>(i), {request[i]});
        return std::nullopt;
    };
    bool ok = true;
    EXPECT_EQ(exchange(ok), 300);
    EXPECT_FALSE(ok);
}

TEST_F(FrameExchange, ShortFrameChangesOnlyTheFirstFourDataElements) {
    link.frame.frameFormat = 0;
    for (int i = 0; i < 16; ++i) link.frame.data[i] = 100 + i;
    answerWith({1, 2, 3, 4}, 10);
    bool ok = false;
    exchange(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(port.sent[0].bytes.size(), 7u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(link.frame.data[i], i + 1);
    for (int i = 4; i < 16; ++i) EXPECT_EQ(link.frame.data[i], 100 + i);
}

TEST_F(FrameExchange, BytesBeforeTheRequestAreDiscarded) {
    // Noise and a late reply that happens to be a valid frame, waiting before the request.
    Bytes stale = WithCheckByte(Bytes(19, 0x11));
    port.deliverAt(0, stale);
    loop.runUntil(5);
    answerWith(Bytes(16, 0x22), 50);
    bool ok = false;
    exchange(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(link.frame.data[0], 0x22);
}

TEST_F(FrameExchange, PauseUsesDelayExtraAndTimerKeepsTicking) {
    link.settings.delayExtraMs = -150;
    answerWith(Bytes(16, 1), 10);
    bool ok = false;
    EXPECT_EQ(exchange(ok), 10 + 50);
    EXPECT_EQ(link.linkTimer().interval(), 50);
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
    struct Reopener : FrameLinkListener {
        void portUnavailable() override { ++reopened; }
        int reopened = 0;
    } reopener;
    link.listeners.add(reopener);
    const int& reopened = reopener.reopened;
    port.writeFailure = {ERR_PORT_UNAVAILABLE, "gone"};
    link.SendFrame();
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(FrameExchange, WaitsSleepInsteadOfSpinning) {
    answerWith(Bytes(16, 3), 120);
    bool ok = false;
    exchange(ok);
    // One wake-up for the reply, one for the pause tick.
    EXPECT_LE(loop.waitCount(), 3);
}

}  // namespace
}  // namespace visor::test
