// Publishing to a real broker: the simulated controller on a pseudo-terminal, the program reading
// it through the real serial port, a Mosquitto broker that the test starts on a free port, and a
// subscriber on that broker. What the subscriber sees is read back with a JSON library.
#include <gtest/gtest.h>
#include <netdb.h>
#include <openssl/x509_vfy.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "app/visor_app.h"
#include "broker_process.h"
#include "fake_desktop.h"
#include "files/settings_file.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/mqtt/tls_diagnosis.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "plcsim_process.h"
#include "program/program_sinks.h"
#include "publish/publish_settings.h"
#include "qt_app.h"
#include "test_certificates.h"

namespace visor::test {
namespace {

using nlohmann::json;

// Runs the Qt event loop until `done` or `ms` have passed; whether it was done.
bool SpinUntil(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // The condition is looked at before the clock, so one that already holds gives true even when
    // the time is up. A condition that is false for good turns the call into a plain wait of about
    // `ms` that still handles events, which some tests use on purpose.
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        // Broker reports are queued to this thread, so a change of the publisher's state can only
        // show while events are handled here or inside the acquisition loop. The short sleep that
        // follows keeps the wait from taking a whole processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Counts the broker client's connection attempts.
class CountingClient : public BrokerClient {
public:
    explicit CountingClient(BrokerClient& inner) : inner_(inner) {}
    void setEvents(BrokerEvents* events) override { inner_.setEvents(events); }
    void Connect(const BrokerConnection& c) override {
        ++attempts;
        inner_.Connect(c);
    }
    void Close() override { inner_.Close(); }
    bool Publish(std::vector<BrokerMessage> messages) override { return inner_.Publish(std::move(messages)); }
    void TakeDelivered() override { inner_.TakeDelivered(); }
    void DeliverPromptly(bool on) override { inner_.DeliverPromptly(on); }
    int attempts = 0;

private:
    BrokerClient& inner_;
};

// What the test sees of the panel reads: panel 1's first two bytes (the simulator's counter).
class ReadLog {
public:
    explicit ReadLog(VisorApp& app)
        : app_(app), received_(app.link.acquisition.sourceReceived.connect([this](int source) {
              // Low byte first: bytes 5 and 1 give 5 + 256 * 1 = 261. Only source 0 is noted,
              // because the tests compare these numbers with what arrives on the topic of panel 1.
              if (source == 0) counters.push_back(app_.panelData[0][0] + 256 * app_.panelData[0][1]);
              // Noted for whichever panel was read, so `times` grows faster than `counters` and
              // the two must not be matched by index.
              times.push_back(std::chrono::steady_clock::now());
          })) {}
    std::vector<int> counters;
    std::vector<std::chrono::steady_clock::time_point> times;

private:
    VisorApp& app_;
    // Declared last, so it is destroyed before the vectors that its callback fills.
    Connection received_;
};

class BrokerEndToEnd : public ::testing::Test {
protected:
    BrokerEndToEnd() {
        EnsureQtApplication();
        char pattern[] = "/tmp/visor-broker-XXXXXX";
        directory = mkdtemp(pattern);
    }
    ~BrokerEndToEnd() override {
        publisher = nullptr;
        sinks.reset();
        counting.reset();
        client.reset();
        reads.reset();
        app.reset();
        std::filesystem::remove_all(directory);
    }

    // The line: controller 1 at 9600 bit/s (and the others `controllers` names), its panels at 0
    // (the live counter), 32 and 48.
    void startLine(std::vector<std::string> controllers = {"--plc", "1@9600"}) {
        sim = std::make_unique<Plcsim>(controllers);
        ASSERT_FALSE(sim->path().empty());
        setenv("VISOR_COM1", sim->path().c_str(), 1);
        app = std::make_unique<VisorApp>(port, events, desktop, directory);
        app->Start();
        const int bases[] = {0, 32, 48};
        for (int p = 0; p < 3; ++p) {
            app->settings.panelStation[p] = 1;
            app->mainForm.addressing.SetAddressText(p, std::to_string(bases[p]));
        }
        app->link.frames.settings.baudRate = 9600;
        app->link.frames.settings.timeoutExtraMs = 400;
        app->link.port.SelectComPort(1);
        ASSERT_TRUE(port.isOpen()) << testing::PrintToString(app->link.errorLog.controls.List1) << " "
                                   << sim->path();
        reads = std::make_unique<ReadLog>(*app);
    }
    void startPublishing(PublishSettings settings, std::optional<std::string> password = {}) {
        client = std::make_unique<MosquittoClient>([](std::function<void()> report) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
        });
        counting = std::make_unique<CountingClient>(*client);
        // The program's sinks over the application, publishing through this client.
        sinks = std::make_unique<ProgramSinks>(*app, events, desktop, *counting);
        publisher = &sinks->publish.publisher;
        PublishOptions options;
        std::string error;
        ASSERT_TRUE(MakePublishOptions(settings, "gateway-host", password, options, error)) << error;
        publisher->Start(options);
    }
    PublishSettings settingsFor(const MosquittoBroker& broker) {
        PublishSettings s;
        s.broker = broker.url();
        s.station = "línea 1";
        return s;
    }
    // "Recibir" until `done` (looked at every 20 ms) or `ms` pass, then "Detener".
    void receiveUntil(int ms, std::function<bool()> done) {
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (done()) app->link.acquisition.RequestStop();
        });
        probe.start(20);
        const Watchdog guard(ms, [this] { app->link.acquisition.RequestStop(); });
        app->link.acquisition.RunAcquisition();
    }
    std::vector<std::string> logLines() const { return app->link.errorLog.controls.List1; }

    static constexpr const char* ROOT = "visor/l%C3%ADnea%201/";
    ViewRefresh views;
    QtEventLoop events{views};
    QtSerialPort port;
    FakeDesktop desktop;
    std::string directory;
    std::unique_ptr<Plcsim> sim;
    std::unique_ptr<VisorApp> app;
    std::unique_ptr<ReadLog> reads;
    std::unique_ptr<MosquittoClient> client;
    std::unique_ptr<CountingClient> counting;
    std::unique_ptr<ProgramSinks> sinks;
    Publisher* publisher = nullptr;
};

TEST_F(BrokerEndToEnd, EveryPanelValueReachesTheSubscriberByPanelAndByName) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port());
    ASSERT_TRUE(subscriber.subscribed());
    startLine();
    // Names with the characters a topic must not carry as they are; the table holds code page 1252.
    app->files.equNames[32] = "NIVEL #1/2 \xD1";
    app->files.equNames[34] = "+";
    app->files.equNames[48] = "temp. horno";
    app->mainForm.view.FillEquColumn(1);
    startPublishing(settingsFor(broker));
    ASSERT_TRUE(
        SpinUntil(5000, [&] { return !subscriber.messagesOn(std::string(ROOT) + "status").empty(); }));
    receiveUntil(10000, [&] {
        return subscriber.messagesOn(std::string(ROOT) + "panel3").size() >= 2 &&
               subscriber.messagesOn(std::string(ROOT) + "equ/temp.%20horno").size() >= 2;
    });

    EXPECT_EQ(subscriber.messagesOn(std::string(ROOT) + "status").front().payload, "online");
    for (int p = 1; p < 3; ++p) {
        const auto panels = subscriber.messagesOn(std::string(ROOT) + "panel" + std::to_string(p + 1));
        ASSERT_FALSE(panels.empty()) << p;
        const json j = json::parse(panels.back().payload);
        const int base = 16 * (p + 1);
        EXPECT_EQ(j["controller"], 1);
        EXPECT_EQ(j["base"], base);
        // The simulator's memory: each byte of these blocks holds its own address.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(j["bytes"][k], base + k) << p << " " << k;
        EXPECT_EQ(j["values"][0], base + 256 * (base + 1));
        EXPECT_EQ(j["values"][15], base + 15);
        const std::string time = j["time"];
        ASSERT_EQ(time.size(), 24u) << time;  // 2026-12-24T15:00:00.000Z
        EXPECT_EQ(time[10], 'T');
        EXPECT_EQ(time[19], '.');
        EXPECT_EQ(time.back(), 'Z');
    }
    const json second = json::parse(subscriber.messagesOn(std::string(ROOT) + "panel2").back().payload);
    EXPECT_EQ(second["names"][0], "NIVEL #1/2 \xC3\x91");
    EXPECT_EQ(second["names"][2], "+");
    EXPECT_EQ(second["names"][1], "");
    const auto byName = subscriber.messagesOn(std::string(ROOT) + "equ/NIVEL%20%231%2F2%20%C3%91");
    ASSERT_FALSE(byName.empty());
    const json named = json::parse(byName.back().payload);
    EXPECT_EQ(named["value"], 32 + 256 * 33);
    EXPECT_EQ(named["quality"], "good");
    EXPECT_EQ(named["time"].get<std::string>().size(), 24u);
    EXPECT_TRUE(named["seq"].is_number_integer());
    ASSERT_FALSE(subscriber.messagesOn(std::string(ROOT) + "equ/%2B").empty());
    EXPECT_EQ(
        json::parse(subscriber.messagesOn(std::string(ROOT) + "equ/temp.%20horno").back().payload)["value"],
        48 + 256 * 49);
    // Nothing reached a topic the names could have made up.
    for (const auto& m : subscriber.messages()) {
        EXPECT_EQ(m.topic.rfind(ROOT, 0), 0u) << m.topic;
        EXPECT_EQ(m.topic.find_first_of("+# "), std::string::npos) << m.topic;
    }

    // All of it is kept by the broker for those who come later.
    // The broker hands them over in its own order: wait for the ones looked for, not for a count.
    Subscriber late(broker.port());
    const std::vector<std::string> kept{std::string(ROOT) + "panel1", std::string(ROOT) + "status",
                                        std::string(ROOT) + "equ/temp.%20horno"};
    std::set<std::string> retained;
    SpinUntil(3000, [&] {
        retained.clear();
        for (const auto& m : late.messages()) retained.insert(m.topic);
        return std::all_of(kept.begin(), kept.end(),
                           [&](const std::string& t) { return retained.count(t) > 0; });
    });
    for (const auto& m : late.messages()) EXPECT_TRUE(m.retained) << m.topic;
    for (const auto& topic : kept) EXPECT_TRUE(retained.count(topic)) << topic;
    EXPECT_TRUE(logLines().empty());
}

// Home Assistant's discovery as a real subscriber reads it from the broker: three names, two of
// controller 1 and one of controller 2, each field of their configurations against the topics
// the gateway really publishes.
TEST_F(BrokerEndToEnd, DiscoveryAnnouncesEachNameAsASensorOfItsControllersDevice) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber values(broker.port());
    startLine({"--plc", "1@9600", "--plc", "2@9600"});
    app->settings.panelStation[2] = 2;
    app->files.equNames[32] = "NIVEL";
    app->files.equNames[34] = "CAUDAL_1";
    app->files.equNames[48] = "temp. horno \xD1";  // code page 1252 "Ñ"
    PublishSettings s = settingsFor(broker);
    s.discoveryPrefix = "homeassistant";
    startPublishing(s);
    receiveUntil(10000, [&] {
        return values.messagesOn(std::string(ROOT) + "equ/temp.%20horno%20%C3%91").size() >= 2 &&
               values.messagesOn(std::string(ROOT) + "equ/NIVEL").size() >= 2;
    });
    // Home Assistant subscribes later: the configurations are kept for it.
    Subscriber homeAssistant(broker.port(), "homeassistant/#");
    const struct {
        const char* name;
        const char* objectId;
        int controller;
        const char* level;
    } sensors[] = {
        {"NIVEL", "NIVEL", 1, "NIVEL"},
        {"CAUDAL_1", "CAUDAL_5F1", 1, "CAUDAL_1"},
        {"temp. horno \xC3\x91", "temp_2E_20horno_20_C3_91", 2, "temp.%20horno%20%C3%91"},
    };
    const std::string node = "homeassistant/sensor/visor-l_C3_ADnea_201/";
    ASSERT_TRUE(SpinUntil(5000, [&] {
        for (const auto& sensor : sensors)
            if (homeAssistant.messagesOn(node + sensor.objectId + "/config").empty()) return false;
        return true;
    }));
    EXPECT_EQ(homeAssistant.messages().size(), 3u);
    std::set<std::string> uniqueIds;
    std::map<int, json> devices;
    for (const auto& sensor : sensors) {
        SCOPED_TRACE(sensor.name);
        const auto configs = homeAssistant.messagesOn(node + sensor.objectId + "/config");
        ASSERT_EQ(configs.size(), 1u);
        EXPECT_TRUE(configs[0].retained);
        const json c = json::parse(configs[0].payload);
        const std::string state = std::string(ROOT) + "equ/" + sensor.level;
        EXPECT_EQ(c["name"], sensor.name);
        EXPECT_EQ(c["unique_id"], state);
        uniqueIds.insert(c["unique_id"]);
        // The state topic is where the values are, and the template takes the value out of them.
        EXPECT_EQ(c["state_topic"], state);
        ASSERT_FALSE(values.messagesOn(state).empty());
        EXPECT_TRUE(json::parse(values.messagesOn(state).back().payload)["value"].is_number_integer());
        EXPECT_EQ(c["value_template"], "{{ value_json.value }}");
        EXPECT_EQ(c["json_attributes_topic"], state);
        EXPECT_EQ(
            c["json_attributes_template"],
            "{{ {'time': value_json.time, 'quality': value_json.quality, 'seq': value_json.seq} | tojson }}");
        EXPECT_EQ(c["state_class"], "measurement");
        EXPECT_EQ(c["qos"], 1);
        // Available while both say so: the station's status and the controller's health.
        EXPECT_EQ(c["availability_mode"], "all");
        ASSERT_TRUE(c["availability"].is_array());
        ASSERT_EQ(c["availability"].size(), 2u);
        const json& status = c["availability"][0];
        EXPECT_EQ(status["topic"], std::string(ROOT) + "status");
        EXPECT_EQ(status["payload_available"],
                  values.messagesOn(std::string(ROOT) + "status").back().payload);
        EXPECT_EQ(status["payload_not_available"], "offline");
        EXPECT_FALSE(status.contains("value_template"));
        const json& health = c["availability"][1];
        const std::string healthTopic =
            std::string(ROOT) + "controller/" + std::to_string(sensor.controller) + "/health";
        EXPECT_EQ(health["topic"], healthTopic);
        ASSERT_FALSE(values.messagesOn(healthTopic).empty());
        EXPECT_EQ(json::parse(values.messagesOn(healthTopic).back().payload)["state"], "answering");
        EXPECT_EQ(health["value_template"],
                  "{{ 'online' if value_json.state == 'answering' else 'offline' }}");
        EXPECT_EQ(health["payload_available"], "online");
        EXPECT_EQ(health["payload_not_available"], "offline");
        // One device per controller.
        const json& device = c["device"];
        ASSERT_TRUE(device["identifiers"].is_array());
        ASSERT_EQ(device["identifiers"].size(), 1u);
        EXPECT_EQ(device["identifiers"][0],
                  std::string(ROOT) + "controller/" + std::to_string(sensor.controller));
        EXPECT_EQ(device["name"], "línea 1 controlador " + std::to_string(sensor.controller));
        EXPECT_EQ(device["model"], "controlador en la línea de Visor");
        if (devices.count(sensor.controller)) {
            EXPECT_EQ(devices[sensor.controller], device);
        }
        devices[sensor.controller] = device;
        EXPECT_EQ(c["origin"]["name"], "Visor");
    }
    EXPECT_EQ(uniqueIds.size(), 3u);
    EXPECT_EQ(devices.size(), 2u);
    EXPECT_TRUE(logLines().empty());
}

// A subscriber that comes later finds the names as they are now on the broker: a renamed name's
// old topic and a cleared name's topic hold no retained value.
TEST_F(BrokerEndToEnd, ARenamedOrClearedNameLeavesNoRetainedTopicBehind) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    startLine();
    app->files.equNames[33] = "MODO ";
    app->files.equNames[34] = "BOMBA";
    startPublishing(settingsFor(broker));
    const std::string equ = std::string(ROOT) + "equ/";
    Subscriber early(broker.port(), equ + "#");
    ASSERT_TRUE(early.subscribed());
    receiveUntil(20000, [&] {
        return !early.messagesOn(equ + "MODO").empty() && !early.messagesOn(equ + "BOMBA").empty();
    });
    app->files.equNames[33] = "NIVEL";
    app->files.equNames[34] = "";
    receiveUntil(20000, [&] {
        const auto bomba = early.messagesOn(equ + "BOMBA");
        return !early.messagesOn(equ + "NIVEL").empty() && bomba.back().payload.empty();
    });
    ASSERT_TRUE(SpinUntil(5000, [&] { return publisher->waiting() == 0; }));

    Subscriber late(broker.port(), equ + "#");
    ASSERT_TRUE(late.subscribed());
    EXPECT_TRUE(SpinUntil(5000, [&] { return !late.messagesOn(equ + "NIVEL").empty(); }));
    SpinUntil(500, [] { return false; });  // the other retained ones, should there be any
    std::set<std::string> topics;
    for (const ReceivedMessage& m : late.messages()) {
        EXPECT_TRUE(m.retained);
        topics.insert(m.topic);
    }
    EXPECT_EQ(topics, std::set<std::string>{equ + "NIVEL"});
    // The early subscriber saw MODO's last value, then its clearing.
    const auto modo = early.messagesOn(equ + "MODO");
    ASSERT_GE(modo.size(), 2u);
    EXPECT_EQ(modo.back().payload, "");
    EXPECT_NE(modo[modo.size() - 2].payload, "");
}

TEST_F(BrokerEndToEnd, AKilledGatewayIsMarkedOfflineByTheBroker) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port(), "visor/killed/status");
    // The program itself, with its windows on the offscreen platform, where it was built; killed,
    // it writes no settings there. Its windows' module lies beside it: the library path names that
    // folder, as a sanitizer's own dlopen would not look in the program's.
    const std::string program = VISOR_PATH;
    TestChild visor(program, {"--broker", broker.url(), "--station", "killed"},
                    {{"LD_LIBRARY_PATH=" + std::filesystem::path(program).parent_path().string()}, {}});
    const bool online = SpinUntil(30000, [&] {
        const auto m = subscriber.messages();
        return !m.empty() && m.back().payload == "online";
    });
    visor.Kill();
    ASSERT_TRUE(online);
    ASSERT_TRUE(SpinUntil(5000, [&] { return subscriber.messages().back().payload == "offline"; }));
    Subscriber late(broker.port(), "visor/killed/status");
    ASSERT_TRUE(SpinUntil(3000, [&] { return !late.messages().empty(); }));
    EXPECT_EQ(late.messages().back().payload, "offline");
    EXPECT_TRUE(late.messages().back().retained);
}

TEST_F(BrokerEndToEnd, TheProgramWithoutWindowsPublishesWhatItReadsAndIsMarkedOfflineWhenKilled) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port(), "visor/hl/#");
    Plcsim plc({"--plc", "1@9600", "--line", "9600,e,8,2"});
    ASSERT_FALSE(plc.path().empty());
    // Its own visor.ini: port 1 at 9600 bit/s, the panels at 32, 48 and 64 of controller 1.
    AppSettings settings = DefaultSettings(directory);
    settings.comPort = 1;
    settings.baudRate = 9600;
    for (int p = 0; p < 3; ++p) {
        settings.panelStation[p] = 1;
        settings.panelBase[p] = static_cast<std::int16_t>(16 * (p + 2));
    }
    std::string error;
    ASSERT_TRUE(WriteRecordReplacing(directory + "/visor.ini", EncodeSettings(settings), error)) << error;
    TestChild visor(VISOR_PATH, {"--headless", "--settings", directory + "/visor.ini", "--com1", plc.path(),
                                 "--broker", broker.url(), "--station", "hl"});
    const bool read = SpinUntil(30000, [&] {
        for (int p = 1; p <= 3; ++p)
            if (subscriber.messagesOn("visor/hl/panel" + std::to_string(p)).empty()) return false;
        return true;
    });
    visor.Kill();
    ASSERT_TRUE(read);
    for (int p = 0; p < 3; ++p) {
        const json j =
            json::parse(subscriber.messagesOn("visor/hl/panel" + std::to_string(p + 1)).back().payload);
        const int base = 16 * (p + 2);
        EXPECT_EQ(j["base"], base);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(j["bytes"][k], base + k) << p << " " << k;
    }
    EXPECT_EQ(subscriber.messagesOn("visor/hl/status").front().payload, "online");
    ASSERT_TRUE(SpinUntil(
        5000, [&] { return subscriber.messagesOn("visor/hl/status").back().payload == "offline"; }));
}

TEST_F(BrokerEndToEnd, WithoutABrokerTheLineReadsOnAndPublishesWhenItComes) {
    MosquittoBroker broker(directory);
    startLine();
    startPublishing(settingsFor(broker));
    std::unique_ptr<Subscriber> subscriber;
    LaterActions later;
    later.after(1500, [&] {
        ASSERT_TRUE(broker.Start());
        subscriber = std::make_unique<Subscriber>(broker.port());
    });
    receiveUntil(LOOP_WATCHDOG_MS, [&] {
        return subscriber && subscriber->messagesOn(std::string(ROOT) + "panel1").size() >= 5;
    });
    ASSERT_TRUE(subscriber);
    // The reads made before the broker came arrive too, in the order they were made.
    std::vector<int> counters;
    for (const auto& m : subscriber->messagesOn(std::string(ROOT) + "panel1")) {
        const json j = json::parse(m.payload);
        counters.push_back(j["bytes"][0].get<int>() + 256 * j["bytes"][1].get<int>());
    }
    ASSERT_GE(counters.size(), 5u);
    EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
    EXPECT_EQ(counters.front(), reads->counters.front());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    // The system's reason in the program's language, not the library's English.
    EXPECT_EQ(lines[0], "MQTT: no se puede conectar con el broker 127.0.0.1:" +
                            std::to_string(broker.port()) + " (Conexión rechazada); se reintentará");
    EXPECT_EQ(lines[1], "MQTT: conectado de nuevo con el broker 127.0.0.1:" + std::to_string(broker.port()));
}

TEST_F(BrokerEndToEnd, ABrokerKilledAndRestartedLosesNoValueAndSlowsNoExchange) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    auto subscriber = std::make_unique<Subscriber>(broker.port());
    std::vector<ReceivedMessage> before;
    startLine();
    startPublishing(settingsFor(broker));
    ASSERT_TRUE(SpinUntil(5000, [&] { return publisher->state() == PublishState::Connected; }));
    LaterActions later;
    std::size_t readsAtKill = 0;
    later.after(1500, [&] {
        before = subscriber->messages();
        subscriber.reset();
        broker.Kill();
        readsAtKill = reads->times.size();
    });
    later.after(3000, [&] {
        ASSERT_TRUE(broker.Start());
        subscriber = std::make_unique<Subscriber>(broker.port());
    });
    std::size_t readsAtEnd = 0;
    receiveUntil(LOOP_WATCHDOG_MS, [&] {
        if (!subscriber || readsAtKill == 0) return false;
        // Done when the reads made since the restart reach the subscriber.
        if (readsAtEnd == 0 && publisher->state() == PublishState::Connected)
            readsAtEnd = reads->counters.size() + 3;
        return readsAtEnd > 0 && reads->counters.size() >= readsAtEnd && publisher->waiting() == 0;
    });
    ASSERT_TRUE(subscriber);
    std::vector<int> seen;
    std::vector<ReceivedMessage> all = before;
    for (const auto& m : subscriber->messages()) all.push_back(m);
    {
        for (const auto& m : all) {
            if (m.topic != std::string(ROOT) + "panel1") continue;
            const json j = json::parse(m.payload);
            seen.push_back(j["bytes"][0].get<int>() + 256 * j["bytes"][1].get<int>());
        }
    }
    // In order (a message the broker took just before it died may come again), and every read there.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (const int counter : reads->counters)
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), counter) != seen.end()) << counter;
    // The line went on at its pace: no gap between reads longer than a few exchanges.
    long long longest = 0;
    for (std::size_t i = 1; i < reads->times.size(); ++i)
        longest = std::max<long long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   reads->times[i] - reads->times[i - 1])
                                                   .count());
    EXPECT_LT(longest, 1000);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("MQTT: se perdió la conexión con el broker", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("MQTT: conectado de nuevo con el broker", 0), 0u) << lines[1];
}

TEST_F(BrokerEndToEnd, AWrongPasswordGetsOneMessageAndNoStormOfAttempts) {
    const std::string passwords = directory + "/passwords";
    // -c creates the file and -b takes the password from the command line, so the tool asks for
    // nothing.
    ASSERT_EQ(RunProgram({"mosquitto_passwd", "-c", "-b", passwords, "gw1", "buena"}), 0);
    MosquittoBroker broker(directory, "allow_anonymous false\npassword_file " + passwords + "\n");
    ASSERT_TRUE(broker.Start());
    startLine();
    const std::string passwordFile = directory + "/gw1.pw";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the publisher's options are made. The text ends in a newline, as a file written by an editor
    // would.
    std::ofstream(passwordFile) << "mala\n";
    PublishSettings s = settingsFor(broker);
    s.user = "gw1";
    s.passwordFile = passwordFile;
    startPublishing(s);
    // Waits the full time on purpose: a client that kept trying would raise the count of attempts
    // meanwhile.
    SpinUntil(5000, [] { return false; });
    EXPECT_TRUE(publisher->credentialsRefused());
    // Refused credentials do not mend by themselves, so the publisher stops after the first
    // refusal, unlike with a broker that is merely absent.
    EXPECT_EQ(counting->attempts, 1);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0],
              "MQTT: el broker 127.0.0.1:" + std::to_string(broker.port()) +
                  " rechazó el usuario o la contraseña; revise el usuario y el archivo de la contraseña");

    // The right one, from the environment's variable as the program takes it.
    s.passwordFile.clear();
    PublishOptions options;
    std::string error;
    ASSERT_TRUE(MakePublishOptions(s, "host", std::string("buena"), options, error));
    // Starting again with new options ends the refused state: the same publisher makes a fresh
    // attempt.
    publisher->Start(options);
    EXPECT_TRUE(SpinUntil(5000, [&] { return publisher->state() == PublishState::Connected; }));
}

TEST_F(BrokerEndToEnd, TlsWithTheTestsOwnAuthority) {
    // A CA and a server certificate for 127.0.0.1 made here; a second CA the server is not from.
    const std::string d = directory + "/";
    ASSERT_TRUE(MakeAuthority(directory, "ca", "Visor test CA"));
    ASSERT_TRUE(MakeAuthority(directory, "other", "Other CA"));
    ASSERT_TRUE(MakeSignedCertificate(directory, "server", "127.0.0.1", "ca"));
    const int tlsPort = FreePort();
    // The plain listener for the test's subscriber, the TLS one for the gateway.
    MosquittoBroker broker(directory, "allow_anonymous true\nlistener " + std::to_string(tlsPort) +
                                          " 127.0.0.1\ncafile " + d + "ca.pem\ncertfile " + d +
                                          "server.pem\nkeyfile " + d + "server.key\n");
    ASSERT_TRUE(broker.Start(tlsPort));
    Subscriber subscriber(broker.port());
    startLine();
    PublishSettings s = settingsFor(broker);
    s.broker = "mqtts://127.0.0.1:" + std::to_string(tlsPort);
    s.caFile = d + "other.pem";
    startPublishing(s);
    // The refusal, however long a loaded machine takes for it, and no second message after it.
    ASSERT_TRUE(SpinUntil(30000, [&] { return !logLines().empty(); }));
    SpinUntil(2000, [] { return false; });
    EXPECT_NE(publisher->state(), PublishState::Connected);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0], "MQTT: no se puede conectar con el broker 127.0.0.1:" + std::to_string(tlsPort) +
                                 " (el certificado del broker es de una autoridad desconocida aquí (revise "
                                 "--broker-ca)); se reintentará");

    // The right authority, but a name the certificate is not for: "localhost", where the machine
    // knows that name (a bare root file system without /etc/hosts does not).
    PublishOptions options;
    std::string error;
    addrinfo* found = nullptr;
    if (::getaddrinfo("localhost", nullptr, nullptr, &found) == 0) {
        ::freeaddrinfo(found);
        s.caFile = d + "ca.pem";
        s.broker = "mqtts://localhost:" + std::to_string(tlsPort);
        ASSERT_TRUE(MakePublishOptions(s, "host", {}, options, error)) << error;
        publisher->Start(options);
        SpinUntil(5000, [this] { return logLines().size() >= 2; });
        ASSERT_EQ(logLines().size(), 2u);
        EXPECT_EQ(logLines()[1],
                  "MQTT: no se puede conectar con el broker localhost:" + std::to_string(tlsPort) +
                      " (el certificado del broker no es para el nombre localhost); se reintentará");
    }
    const std::size_t said = logLines().size();

    // A file of authorities that holds none.
    std::ofstream(d + "empty.pem") << "no certificate here\n";
    s.caFile = d + "empty.pem";
    s.broker = "mqtts://127.0.0.1:" + std::to_string(tlsPort);
    ASSERT_TRUE(MakePublishOptions(s, "host", {}, options, error)) << error;
    publisher->Start(options);
    SpinUntil(5000, [this, said] { return logLines().size() >= said + 1; });
    ASSERT_EQ(logLines().size(), said + 1);
    EXPECT_EQ(logLines()[said],
              "MQTT: no se puede conectar con el broker 127.0.0.1:" + std::to_string(tlsPort) +
                  " (el archivo de las autoridades no tiene certificados que se puedan leer: " + d +
                  "empty.pem); se reintentará");

    s.caFile = d + "ca.pem";
    ASSERT_TRUE(MakePublishOptions(s, "host", {}, options, error)) << error;
    publisher->Start(options);
    receiveUntil(10000, [&] { return !subscriber.messagesOn(std::string(ROOT) + "panel2").empty(); });
    const auto panels = subscriber.messagesOn(std::string(ROOT) + "panel2");
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(json::parse(panels.back().payload)["bytes"][0], 32);
}

// A gateway of its own on the test's event loop: a broker client and a publisher, with its log.
struct Gateway {
    explicit Gateway(EventLoop& events)
        : client([](std::function<void()> report) {
              QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report),
                                        Qt::QueuedConnection);
          }),
          counting(client),
          publisher(counting, events, log) {}
    void start(const std::string& url, const std::string& station) {
        PublishSettings s;
        s.broker = url;
        s.station = station;
        PublishOptions options;
        std::string error;
        ASSERT_TRUE(MakePublishOptions(s, "unused", {}, options, error)) << error;
        publisher.Start(options);
    }
    MosquittoClient client;
    CountingClient counting;
    CommErrorLog log;
    Publisher publisher;
};

TEST_F(BrokerEndToEnd, TwoGatewaysOfOneMachineWithDefaultStationsPublishSideBySide) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Subscriber subscriber(broker.port(), "visor/+/status");
    Gateway first(events), second(events);
    first.start(broker.url(), DefaultStation("planta2", "/dev/ttyUSB0"));
    second.start(broker.url(), DefaultStation("planta2", "/dev/ttyUSB1"));
    ASSERT_TRUE(SpinUntil(5000, [&] {
        return first.publisher.state() == PublishState::Connected &&
               second.publisher.state() == PublishState::Connected;
    }));
    SpinUntil(3000, [] { return false; });
    EXPECT_EQ(first.publisher.state(), PublishState::Connected);
    EXPECT_EQ(second.publisher.state(), PublishState::Connected);
    EXPECT_EQ(first.counting.attempts, 1);
    EXPECT_EQ(second.counting.attempts, 1);
    EXPECT_TRUE(first.log.controls.List1.empty());
    EXPECT_TRUE(second.log.controls.List1.empty());
    EXPECT_EQ(subscriber.messagesOn("visor/planta2-ttyUSB0/status").back().payload, "online");
    EXPECT_EQ(subscriber.messagesOn("visor/planta2-ttyUSB1/status").back().payload, "online");
}

TEST_F(BrokerEndToEnd, AStationTakenOverByAnotherGatewayIsSaidOnceAndTriedWithTheBackOff) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    Gateway first(events), second(events);
    first.start(broker.url(), "linea1");
    ASSERT_TRUE(SpinUntil(5000, [&] { return first.publisher.state() == PublishState::Connected; }));
    second.start(broker.url(), "linea1");
    // They take the connection from each other: every second without the back-off, so 9 or 10
    // attempts each in 9 s; with it 1, 2, 4 s apart.
    SpinUntil(9000, [] { return false; });
    EXPECT_LE(first.counting.attempts, 5);
    EXPECT_LE(second.counting.attempts, 5);
    // Each says it once, after its second short connection: a loss, a return, the question.
    const std::string said =
        "MQTT: el broker 127.0.0.1:" + std::to_string(broker.port()) +
        " corta la conexión poco después de aceptarla, 2 veces seguidas: ¿otra pasarela usa "
        "la estación \"linea1\" (identificador visor-linea1)? Dé a cada pasarela su propia "
        "estación (--station); se reintentará cada vez más despacio";
    for (const Gateway* g : {&first, &second}) {
        const auto& lines = g->log.controls.List1;
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].rfind("MQTT: se perdió la conexión con el broker", 0), 0u) << lines[0];
        EXPECT_EQ(lines[2], said);
    }
}

// The client alone on a real broker: a batch's confirmations wait for the program's thread to
// take them with its next messages, so that they wake nothing; not taken, they come by themselves
// after a second, and at once while asked for promptly.
TEST_F(BrokerEndToEnd, ConfirmationsWaitToBeTakenAndComeByThemselvesAfterASecond) {
    MosquittoBroker broker(directory);
    ASSERT_TRUE(broker.Start());
    struct Heard : BrokerEvents {
        void brokerConnected() override { connected = true; }
        void brokerConnectFailed(BrokerRefusal, const std::string&) override {}
        void brokerConnectionLost(const std::string&) override {}
        void brokerDelivered(const std::vector<long long>& ids) override {
            delivered.insert(delivered.end(), ids.begin(), ids.end());
        }
        void brokerMessageArrived(const BrokerIncoming& message) override {
            incoming.push_back(message.payload);
        }
        bool connected = false;
        std::vector<long long> delivered;
        std::vector<std::string> incoming;
    } heard;
    MosquittoClient mqtt([](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    });
    mqtt.setEvents(&heard);
    BrokerConnection c;
    c.host = "127.0.0.1";
    c.port = broker.port();
    c.clientId = "held-confirmations";
    c.subscriptions = {"prueba/entrada"};
    mqtt.Connect(c);
    ASSERT_TRUE(SpinUntil(5000, [&] { return heard.connected; }));
    auto batch = [](long long first) {
        std::vector<BrokerMessage> messages;
        for (long long id = first; id < first + 5; ++id)
            messages.push_back({id, "prueba/" + std::to_string(id), "1", 1, false});
        return messages;
    };
    const std::vector<long long> firstFive{1, 2, 3, 4, 5};
    using Clock = std::chrono::steady_clock;

    // The first five are confirmed at once, and read when the next five are handed over.
    ASSERT_TRUE(mqtt.Publish(batch(1)));
    SpinUntil(300, [] { return false; });
    ASSERT_TRUE(mqtt.Publish(batch(6)));
    const auto handed = Clock::now();
    SpinUntil(300, [] { return false; });
    EXPECT_TRUE(heard.delivered.empty());
    mqtt.TakeDelivered();
    EXPECT_EQ(heard.delivered, firstFive);

    // Nothing comes after the next five: their confirmations come by themselves.
    heard.delivered.clear();
    ASSERT_TRUE(SpinUntil(5000, [&] { return heard.delivered.size() == 5; }));
    EXPECT_GE(Clock::now() - handed, std::chrono::milliseconds(900));
    EXPECT_EQ(heard.delivered, (std::vector<long long>{6, 7, 8, 9, 10}));

    // Asked for promptly, the ones that are in come at once, and so do the next ones.
    heard.delivered.clear();
    ASSERT_TRUE(mqtt.Publish(batch(11)));
    SpinUntil(300, [] { return false; });
    EXPECT_TRUE(heard.delivered.empty());
    auto asked = Clock::now();
    mqtt.DeliverPromptly(true);
    ASSERT_TRUE(SpinUntil(5000, [&] { return heard.delivered.size() == 5; }));
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(400));
    EXPECT_EQ(heard.delivered, (std::vector<long long>{11, 12, 13, 14, 15}));
    heard.delivered.clear();
    ASSERT_TRUE(mqtt.Publish(batch(21)));
    asked = Clock::now();
    ASSERT_TRUE(SpinUntil(5000, [&] { return heard.delivered.size() == 5; }));
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(700));
    EXPECT_EQ(heard.delivered, (std::vector<long long>{21, 22, 23, 24, 25}));

    // A message on a subscription comes at once, confirmations awaited or not.
    mqtt.DeliverPromptly(false);
    ASSERT_TRUE(mqtt.Publish(batch(16)));
    Sender sender(broker.port());
    SpinUntil(300, [] { return false; });
    const auto sent = Clock::now();
    sender.send("prueba/entrada", "42");
    ASSERT_TRUE(SpinUntil(5000, [&] { return !heard.incoming.empty(); }));
    EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(700));
    EXPECT_EQ(heard.incoming, std::vector<std::string>{"42"});
}

TEST(BrokerTlsText, EachRefusedCertificateNamesItsCause) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {X509_V_OK, ""},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
         "el certificado del broker es de una autoridad desconocida aquí (revise --broker-ca)"},
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
         "el certificado del broker es de una autoridad desconocida aquí (revise --broker-ca)"},
        {X509_V_ERR_CERT_HAS_EXPIRED, "el certificado del broker ha caducado"},
        {X509_V_ERR_CERT_NOT_YET_VALID,
         "el certificado del broker aún no es válido (revise la hora de esta máquina)"},
        {X509_V_ERR_HOSTNAME_MISMATCH, "el certificado del broker no es para el nombre broker.planta"},
        {X509_V_ERR_IP_ADDRESS_MISMATCH, "el certificado del broker no es para el nombre broker.planta"},
        {X509_V_ERR_INVALID_PURPOSE, "el certificado del broker no es válido (error 26 de OpenSSL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(CertificateCheckText(c.error, "broker.planta"), c.text);
    }
}

TEST_F(BrokerEndToEnd, TlsWithAClientCertificateTheBrokerAsksFor) {
    const std::string d = directory + "/";
    ASSERT_TRUE(MakeAuthority(directory, "ca", "Visor test CA"));
    ASSERT_TRUE(MakeSignedCertificate(directory, "server", "127.0.0.1", "ca"));
    ASSERT_TRUE(MakeSignedCertificate(directory, "gateway", "linea1", "ca"));
    const int tlsPort = FreePort();
    MosquittoBroker broker(directory, "allow_anonymous true\nlistener " + std::to_string(tlsPort) +
                                          " 127.0.0.1\ncafile " + d + "ca.pem\ncertfile " + d +
                                          "server.pem\nkeyfile " + d +
                                          "server.key\nrequire_certificate true\n");
    ASSERT_TRUE(broker.Start(tlsPort));
    Subscriber subscriber(broker.port(), std::string(ROOT) + "status");
    startLine();
    // Without a certificate the broker refuses the connection.
    PublishSettings s = settingsFor(broker);
    s.broker = "mqtts://127.0.0.1:" + std::to_string(tlsPort);
    s.caFile = d + "ca.pem";
    startPublishing(s);
    SpinUntil(2000, [] { return false; });
    EXPECT_NE(publisher->state(), PublishState::Connected);
    ASSERT_FALSE(logLines().empty());
    EXPECT_EQ(logLines()[0], "MQTT: no se puede conectar con el broker 127.0.0.1:" + std::to_string(tlsPort) +
                                 " (el broker cortó la conexión TLS sin responder (¿pide un certificado de "
                                 "cliente?)); se reintentará");
    // With one, it takes it.
    s.certFile = d + "gateway.pem";
    s.keyFile = d + "gateway.key";
    PublishOptions options;
    std::string error;
    ASSERT_TRUE(MakePublishOptions(s, "host", {}, options, error)) << error;
    publisher->Start(options);
    ASSERT_TRUE(SpinUntil(5000, [&] { return !subscriber.messages().empty(); }));
    EXPECT_EQ(subscriber.messages().back().payload, "online");
}

}  // namespace
}  // namespace visor::test
