// Writes from a real broker: the simulated controller on a pseudo-terminal read through the real
// serial port, a Mosquitto broker the test starts on a free port, and a client of the broker's
// own library that sends the requests and hears the answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/visor_app.h"
#include "broker_process.h"
#include "fake_desktop.h"
#include "forwarding_port.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "plcsim_process.h"
#include "publish/broker_writes.h"
#include "publish/publish_settings.h"
#include "qt_app.h"

namespace visor::test {
namespace {

using nlohmann::json;

// The real port, keeping every block write that goes out on it.
class WatchedPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    PortStatus write(const std::vector<std::uint8_t>& bytes) override {
        if (bytes.size() > 2 && bytes[1] == CMD_WRITE_BLOCK) writes.push_back(bytes);
        return inner_.write(bytes);
    }
    std::vector<std::vector<std::uint8_t>> writes;
};

class BrokerWritesEndToEnd : public ::testing::Test {
protected:
    BrokerWritesEndToEnd() {
        EnsureQtApplication();
        char pattern[] = "/tmp/visor-broker-writes-XXXXXX";
        directory = mkdtemp(pattern);
    }
    ~BrokerWritesEndToEnd() override {
        writes.reset();
        publisher.reset();
        client.reset();
        app.reset();
        std::filesystem::remove_all(directory);
    }

    // Controller 1 at 9600 bit/s on plcsim, its panels at `bases`, read through the real port;
    // the EQU table's entry `named` takes the name of `writable`, which the broker may write.
    void startGateway(MosquittoBroker& broker, const std::array<int, 3>& bases, int named,
                      const WritableName& writable) {
        sim = std::make_unique<Plcsim>(std::vector<std::string>{"--plc", "1@9600"});
        ASSERT_FALSE(sim->path().empty());
        setenv("VISOR_COM1", sim->path().c_str(), 1);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        app->Start();
        for (int p = 0; p < 3; ++p) {
            app->settings.panelStation[p] = 1;
            app->mainForm.addressing.SetAddressText(p, std::to_string(bases[static_cast<std::size_t>(p)]));
        }
        app->link.frames.settings.baudRate = 9600;
        app->link.frames.settings.timeoutExtraMs = 400;
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
        app->files.equNames[static_cast<std::size_t>(named)] = writable.name;

        client = std::make_unique<MosquittoClient>([](std::function<void()> report) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
        });
        publisher = std::make_unique<Publisher>(*client, events, app->link.errorLog);
        writes =
            std::make_unique<BrokerWrites>(*publisher, app->link.acquisition, app->link.frames, app->settings,
                                           app->files.equNames, events, app->link.errorLog);
        PublishSettings settings;
        settings.broker = broker.url();
        settings.station = "L1";
        settings.writable = {writable};
        PublishOptions options;
        std::string error;
        ASSERT_TRUE(MakePublishOptions(settings, "host", std::nullopt, options, error)) << error;
        publisher->Start(options);
    }

    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort realPort;
    WatchedPort port{realPort};
    FakeDesktop desktop;
    std::string directory;
    std::unique_ptr<Plcsim> sim;
    std::unique_ptr<VisorApp> app;
    std::unique_ptr<MosquittoClient> client;
    std::unique_ptr<Publisher> publisher;
    std::unique_ptr<BrokerWrites> writes;
};

// A retained request left on the broker is answered and not acted on; an allowed request, sent
// twice with its id, is one write frame with only its byte changed, and its answer reads it back.
TEST_F(BrokerWritesEndToEnd, AnAllowedRequestWritesOnlyItsByteOnceAndReadsItBack) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    const std::string request = "visor/L1/equ/MODO/set";
    Subscriber answers(broker.port(), request + "/result");
    ASSERT_TRUE(answers.subscribed());
    Sender sender(broker.port());
    sender.send(request, "5", true);  // left over on the broker

    ASSERT_NO_FATAL_FAILURE(
        startGateway(broker, {0, 32, 48}, 37, {"MODO", 1, WritableType::Byte, false, 0, 200}));

    // "Recibir": once the leftover is answered, the live request goes, twice, as a sender's retry.
    bool sent = false;
    std::optional<std::chrono::steady_clock::time_point> secondAnswer;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const std::size_t count = answers.messages().size();
        if (count >= 1 && !sent) {
            sent = true;
            sender.send(request, "", true);  // the leftover cleared
            sender.send(request, R"({"value":99,"id":"e2e-1"})");
            sender.send(request, R"({"value":99,"id":"e2e-1"})");
        }
        if (count >= 2 && !secondAnswer) secondAnswer = std::chrono::steady_clock::now();
        // A while longer, for a second write that must not come.
        if (secondAnswer && std::chrono::steady_clock::now() - *secondAnswer > std::chrono::seconds(2))
            app->link.acquisition.RequestStop();
    });
    probe.start(20);
    const Watchdog guard(LOOP_WATCHDOG_MS, [this] { app->link.acquisition.RequestStop(); });
    app->link.acquisition.RunAcquisition();

    const auto got = answers.messages();
    ASSERT_EQ(got.size(), 2u);
    const json leftover = json::parse(got[0].payload);
    EXPECT_EQ(leftover["result"], "refused");
    EXPECT_NE(leftover["reason"].get<std::string>().find("retenida"), std::string::npos) << leftover;
    EXPECT_FALSE(got[1].retained);
    EXPECT_EQ(json::parse(got[1].payload), json::parse(R"({"result":"written","value":99,"readBack":99,
                                                            "controller":1,"address":37,"id":"e2e-1"})"));

    ASSERT_EQ(port.writes.size(), 1u);
    const std::vector<std::uint8_t>& frame = port.writes[0];
    ASSERT_EQ(frame.size(), 20u);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[2], 2);
    // The simulator's block 2 holds each byte's own address: only address 37 changed.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(frame[3 + k], k == 5 ? 99 : 32 + k) << k;
    EXPECT_EQ(writes->written(), 1);
    EXPECT_EQ(writes->refused(), 1);
}

// A word of the word region, named by its word number: the simulator's block 37 holds each byte's
// address (its low 8 bits); only word 520's two bytes change, and the answer reads it back.
TEST_F(BrokerWritesEndToEnd, AWordOfTheWordRegionChangesAloneAndIsReadBack) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    const std::string request = "visor/L1/equ/TEMP/set";
    Subscriber answers(broker.port(), request + "/result");
    ASSERT_TRUE(answers.subscribed());
    Sender sender(broker.port());

    // Panel 2 shows words 520..527.
    ASSERT_NO_FATAL_FAILURE(
        startGateway(broker, {0, 592, 48}, 520, {"TEMP", 1, WritableType::RegionWord, false, 0, 16383}));

    bool sent = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!sent && publisher->state() == PublishState::Connected) {
            sent = true;
            sender.send(request, "12345");
        }
        if (!answers.messages().empty()) app->link.acquisition.RequestStop();
    });
    probe.start(20);
    const Watchdog guard(LOOP_WATCHDOG_MS, [this] { app->link.acquisition.RequestStop(); });
    app->link.acquisition.RunAcquisition();

    const auto got = answers.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(json::parse(got[0].payload), json::parse(R"({"result":"written","value":12345,"readBack":12345,
                                                            "controller":1,"address":592,"word":520})"));
    ASSERT_EQ(port.writes.size(), 1u);
    const std::vector<std::uint8_t>& frame = port.writes[0];
    EXPECT_EQ(frame[2], 37);
    // 592 and 593 hold 0x50 and 0x51: the second keeps its top two bits (01).
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const int expected = k == 0 ? (12345 & 0xFF) : k == 1 ? (0x40 | (12345 >> 8)) : ((592 + k) & 0xFF);
        EXPECT_EQ(frame[3 + k], expected);
    }
}

}  // namespace
}  // namespace visor::test
