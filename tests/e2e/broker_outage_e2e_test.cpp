// A broker away for a minute, on the reading's own clock: the program reads the simulated
// controller on the simulated clock (tests/support), so a minute of readings costs a moment, while
// its broker client is the real one, talking to a real Mosquitto that the test kills and starts
// again. What the client's network thread reports is run between the loop's events, as the Qt
// event loop runs it in the program. Every value the subscriber gets must carry the time of its
// own read, however late it arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app_fixture.h"
#include "broker_process.h"
#include "platform/mqtt/mosquitto_client.h"
#include "publish/panel_message.h"
#include "publish/publish_settings.h"

namespace visor::test {
namespace {

using nlohmann::json;

// The simulated clock, which also runs what the broker client's thread posted, in order.
class LoopWithPosts : public FakeEventLoop {
public:
    void post(std::function<void()> report) {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(report));
    }
    void processEvents() override {
        FakeEventLoop::processEvents();
        runPosted();
    }
    void waitForEvents() override {
        runPosted();
        FakeEventLoop::waitForEvents();
    }
    void runPosted() {
        for (;;) {
            std::function<void()> report;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (posted_.empty()) return;
                report = std::move(posted_.front());
                posted_.pop_front();
            }
            report();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

// "2026-12-22T12:00:00.250Z" -> ms since 1970.
long long IsoMs(const std::string& t) {
    std::tm tm{};
    tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(t.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(t.substr(8, 2));
    tm.tm_hour = std::stoi(t.substr(11, 2));
    tm.tm_min = std::stoi(t.substr(14, 2));
    tm.tm_sec = std::stoi(t.substr(17, 2));
    return static_cast<long long>(timegm(&tm)) * 1000 + std::stoi(t.substr(20, 3));
}

// Runs the posted reports in real time, the simulated clock standing still, until `done` or `ms`.
bool WaitReal(LoopWithPosts& loop, int ms, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        loop.runPosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(BrokerOutage, AfterAMinuteAwayEveryValueArrivesWithTheTimeOfItsRead) {
    // Removed after everything below it, the program and its sinks first.
    struct Folder {
        std::string path = MakeTempDirectory("visor-outage-");
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    const std::string& directory = folder.path;
    LoopWithPosts loop;
    FakeSerialPort port(loop);
    FakeDesktop desktop;
    ControllerModel controller;
    VisorApp app(port, loop, desktop, directory);
    // The controller's counter at address 0 goes up by one at every read, so each value names its
    // read; the moment that read's reply is whole is kept beside it, on the loop's wall clock.
    std::map<int, long long> replyWholeAt;
    port.responder = [&](const std::vector<std::uint8_t>& request) {
        auto& memory = controller.blocks[1 * 256 + 0];
        const int counter = memory[0] + 256 * memory[1] + 1;
        memory[0] = static_cast<std::uint8_t>(counter & 0xFF);
        memory[1] = static_cast<std::uint8_t>(counter >> 8);
        memory[2] = static_cast<std::uint8_t>(counter % 7);
        const auto reply = controller.answer(request);
        if (reply) replyWholeAt[counter] = loop.wallClockMs() + reply->delayMs;
        return reply;
    };
    app.Start();
    port.open();
    for (int p = 0; p < 3; ++p) app.settings.panelEnabled[p] = p == 0 ? 1 : 0;
    app.files.equNames[0] = "CONTADOR";
    app.files.equNames[2] = "RESTO";
    app.files.equNames[15] = "FIJO";
    // What the program itself stamps on each read.
    std::map<int, long long> stampedAt;
    const Connection stamped = app.mainForm.view.panelRead.connect([&](const PanelReading& r) {
        if (r.valid()) stampedAt[r.bytes[0] + 256 * r.bytes[1]] = r.wallClockMs;
    });

    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    MosquittoClient client([&loop](std::function<void()> report) { loop.post(std::move(report)); });
    ProgramSinks sinks(app, loop, desktop, client);
    Publisher& publisher = sinks.publish.publisher;
    PublishSettings settings;
    settings.broker = broker.url();
    settings.station = "linea1";
    PublishOptions options;
    std::string error;
    ASSERT_TRUE(MakePublishOptions(settings, "host", {}, options, error)) << error;
    publisher.Start(options);
    ASSERT_TRUE(WaitReal(loop, 10000, [&] { return publisher.state() == PublishState::Connected; }));

    auto readFor = [&](long long ms) {
        loop.scheduleIn(ms, [&app] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
    };
    readFor(2000);
    ASSERT_TRUE(WaitReal(loop, 10000, [&] { return publisher.waiting() == 0; }));
    const std::size_t readsBefore = stampedAt.size();

    // A minute of reads with the broker gone.
    broker.Kill();
    ASSERT_TRUE(WaitReal(loop, 10000, [&] { return publisher.state() != PublishState::Connected; }));
    const long long outageFrom = loop.wallClockMs();
    readFor(60000);
    const std::size_t readsInOutage = stampedAt.size() - readsBefore;
    EXPECT_GE(readsInOutage, 200u);
    EXPECT_EQ(publisher.dropped(), 0);
    // No attempt under way when the broker comes back: its return is the next one's, on the loop's clock.
    ASSERT_TRUE(WaitReal(loop, 10000, [&] { return publisher.state() == PublishState::WaitingToRetry; }));

    // Back: the queue drains at the next attempt, on the loop's clock, the line idle meanwhile.
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port(), "visor/linea1/#");
    ASSERT_TRUE(subscriber.subscribed());
    ASSERT_TRUE(WaitReal(loop, 30000, [&] {
        loop.runUntil(loop.nowMs() + 1000);
        return publisher.state() == PublishState::Connected && publisher.waiting() == 0;
    }));
    const std::size_t wanted = readsInOutage * 3;  // three names a read
    std::size_t got = 0;
    WaitReal(loop, 10000, [&] {
        got = 0;
        for (const auto& m : subscriber.messages()) got += m.topic.find("/equ/") != std::string::npos ? 1 : 0;
        return got >= wanted;
    });

    // Each name's message: the counter names its read, its time is that read's.
    std::map<std::string, int> perName;
    long long firstTime = std::numeric_limits<long long>::max(), lastTime = 0;
    for (const auto& m : subscriber.messages()) {
        const auto at = m.topic.find("/equ/");
        if (at == std::string::npos || m.retained) continue;
        const json j = json::parse(m.payload);
        const std::string name = m.topic.substr(at + 5);
        ++perName[name];
        if (name != "CONTADOR") continue;
        const int counter = j["value"];
        ASSERT_TRUE(stampedAt.count(counter)) << counter;
        const long long published = IsoMs(j["time"]);
        // The program's own stamp of the read, within 5 ms of the moment the controller's reply
        // was whole on the line: not the moment it reached the broker, a minute later or more.
        EXPECT_EQ(published, stampedAt[counter]) << counter;
        EXPECT_LE(std::llabs(published - replyWholeAt[counter]), 5) << counter;
        EXPECT_GE(published, outageFrom) << counter;
        firstTime = std::min(firstTime, published);
        lastTime = std::max(lastTime, published);
    }
    // The backlog spans the minute, though it came in a moment.
    EXPECT_GE(lastTime - firstTime, 59000);
    // Every read of the minute, once under each name: nothing was in flight when the broker went.
    for (const char* name : {"CONTADOR", "RESTO", "FIJO"})
        EXPECT_EQ(perName[name], static_cast<int>(readsInOutage)) << name;
}

}  // namespace
}  // namespace visor::test
