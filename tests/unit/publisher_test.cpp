// Publishing to a broker over a fake client on the simulated clock: the names and payloads, the
// order of the queue through losses, its bound, the back-off between attempts, what reaches the
// error log, and a panel read of the whole program becoming messages.
#include "publish/publisher.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app_fixture.h"
#include "fake_broker_client.h"
#include "fake_event_loop.h"
#include "publish/broker_url.h"
#include "publish/discovery.h"
#include "publish/panel_message.h"
#include "publish/panel_publishing.h"
#include "publish/topics.h"

namespace visor::test {
namespace {

// The "value" of each message on a name's topic, as JSON text ("8480", "null").
std::vector<std::string> ValuesOf(const FakeBrokerClient& client, const std::string& topic) {
    std::vector<std::string> values;
    for (const auto& payload : client.payloadsOf(topic))
        values.push_back(nlohmann::json::parse(payload)["value"].dump());
    return values;
}

TEST(PublishTopics, EveryNameIsOneSafeLevel) {
    const struct {
        const char* name;
        const char* level;
    } cases[] = {
        {"MOTOR_1", "MOTOR_1"}, {"v1.2-b", "v1.2-b"},
        {"a/b", "a%2Fb"},       {"+", "%2B"},
        {"#", "%23"},           {"NIVEL #1/2 +", "NIVEL%20%231%2F2%20%2B"},
        {"100%", "100%25"},     {"A\xC3\x91O", "A%C3%91O"},  // "AÑO"
        {"$SYS", "%24SYS"},     {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopicLevel(c.name), c.level);
    }
    EXPECT_EQ(PanelTopic({"visor", "linea 3"}, 0), "visor/linea%203/panel1");
    EXPECT_EQ(PanelTopic({"visor", "L3"}, 2), "visor/L3/panel3");
    EXPECT_EQ(EquTopic({"visor", "L3"}, "a/#"), "visor/L3/equ/a%2F%23");
    EXPECT_EQ(StatusTopic({"visor", "L/3"}), "visor/L%2F3/status");
    // The first level is the settings' own, as given.
    const TopicRoot plant{"planta-2.norte", "L3"};
    EXPECT_EQ(PanelTopic(plant, 0), "planta-2.norte/L3/panel1");
    EXPECT_EQ(EquTopic(plant, "MOTOR"), "planta-2.norte/L3/equ/MOTOR");
    EXPECT_EQ(WriteRequestTopic(plant, "MOTOR"), "planta-2.norte/L3/equ/MOTOR/set");
    EXPECT_EQ(WriteResultTopic(plant, "MOTOR"), "planta-2.norte/L3/equ/MOTOR/set/result");
    EXPECT_EQ(WriteRequestFilter(plant), "planta-2.norte/L3/equ/+/set");
    EXPECT_EQ(HealthTopic(plant, 2), "planta-2.norte/L3/controller/2/health");
    EXPECT_EQ(StatusTopic(plant), "planta-2.norte/L3/status");
    EXPECT_EQ(ClientIdentifier(plant), "planta-2.norte-L3");
}

// A prefix is one level as given: what would be escaped, split or taken as a wildcard is refused.
TEST(PublishTopics, APrefixIsOneLevelOfSafeCharacters) {
    const struct {
        const char* prefix;
        bool ok;
    } cases[] = {
        {"visor", true}, {"planta_2", true}, {"a.b-c", true},     {"", false},
        {"a/b", false},  {"+", false},       {"#", false},        {"$SYS", false},
        {"a b", false},  {"a\tb", false},    {"\xC3\x91", false},  // "Ñ"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string problem = TopicPrefixProblem(c.prefix);
        EXPECT_EQ(problem.empty(), c.ok) << problem;
        if (!c.ok) {
            EXPECT_NE(problem.find("--topic-prefix"), std::string::npos);
        }
    }
}

TEST(PublishBrokerUrl, ReadsHostPortAndTls) {
    const struct {
        const char* url;
        bool ok;
        const char* host;
        int port;
        bool tls;
    } cases[] = {
        {"mqtt://broker.planta", true, "broker.planta", 1883, false},
        {"mqtt://127.0.0.1:1884", true, "127.0.0.1", 1884, false},
        {"mqtts://broker", true, "broker", 8883, true},
        {"mqtts://broker:9000/", true, "broker", 9000, true},
        {"mqtt://[::1]:1885", true, "::1", 1885, false},
        {"mqtt://[::1]", true, "::1", 1883, false},
        {"http://broker", false, "", 0, false},
        {"broker:1883", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://:1883", false, "", 0, false},
        {"mqtt://broker:", false, "", 0, false},
        {"mqtt://broker:0", false, "", 0, false},
        {"mqtt://broker:65536", false, "", 0, false},
        {"mqtt://broker:12x", false, "", 0, false},
        {"mqtt://user@broker", false, "", 0, false},
        {"mqtt://user:pw@broker:1883", false, "", 0, false},
        {"mqtt://bro ker", false, "", 0, false},
        {"mqtt://bro\tker", false, "", 0, false},
        {"mqtt://broker/path", false, "", 0, false},
        {"mqtt://[::1", false, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BrokerAddress address;
        std::string error;
        ASSERT_EQ(ParseBrokerUrl(c.url, address, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.tls, c.tls);
    }
    EXPECT_EQ(ShownAddress({"::1", 1883, false}), "[::1]:1883");
    EXPECT_EQ(ShownAddress({"broker", 8883, true}), "broker:8883");
}

TEST(PublishMessage, TimeIsIso8601InUtcWithMilliseconds) {
    EXPECT_EQ(IsoTimeMs(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(IsoTimeMs(1797940800000LL + 250), "2026-12-22T12:00:00.250Z");
    EXPECT_EQ(IsoTimeMs(951782400000LL + 86399999), "2000-02-29T23:59:59.999Z");
    EXPECT_EQ(IsoTimeMs(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(IsoTimeMs(253402300799999LL), "9999-12-31T23:59:59.999Z");
    EXPECT_EQ(IsoTimeMs(253402300800000LL), "10000-01-01T00:00:00.000Z");
}

TEST(PublishMessage, PanelJsonHoldsTimeControllerBaseBytesValuesAndNames) {
    PanelReading r;
    r.panel = 1;
    r.wallClockMs = 1797940800000LL + 5;
    r.controller = 7;
    r.base = 32;
    for (int k = 0; k < 16; ++k) r.bytes[k] = k;
    r.values = ShownValues(r.bytes, PanelFormat{});
    r.values[2].reset();
    r.names[0] = "MOTOR";
    r.names[1] = "dice \"hola\"\\";
    r.names[2] = "A\xC3\x91O";
    EXPECT_EQ(
        PanelJson(r),
        "{\"time\":\"2026-12-22T12:00:00.005Z\",\"controller\":7,\"base\":32,"
        "\"bytes\":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"
        "\"values\":[256,513,null,1027,1284,1541,1798,2055,2312,2569,2826,3083,3340,3597,3854,15],"
        "\"names\":[\"MOTOR\",\"dice \\\"hola\\\"\\\\\",\"A\xC3\x91O\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"\",\"\",\"\",\"\",\"\",\"\"],\"quality\":\"good\"}");
    // A reply that named another controller or block is published in doubt.
    r.doubtful = true;
    EXPECT_EQ(PanelJson(r).substr(PanelJson(r).size() - 22), ",\"quality\":\"doubtful\"}");
    EXPECT_EQ(JsonString(std::string("a\x01\nb")), "\"a\\u0001\\u000Ab\"");
}

TEST(PublishMessage, EachNamedValueCarriesTheTimeAndQualityOfItsRead) {
    PanelReading r;
    r.wallClockMs = 1797940800000LL + 125;
    r.base = 32;
    for (int k = 0; k < 16; ++k) r.bytes[k] = k;
    r.values = ShownValues(r.bytes, r.format);
    r.values[3].reset();  // a marked row: its byte
    const struct {
        ReadFailure failure;
        bool doubtful;
        int row;
        const char* json;
    } cases[] = {
        {ReadFailure::None, false, 0,
         "{\"value\":256,\"time\":\"2026-12-22T12:00:00.125Z\",\"quality\":\"good\",\"seq\":7}"},
        {ReadFailure::None, false, 3,
         "{\"value\":3,\"time\":\"2026-12-22T12:00:00.125Z\",\"quality\":\"good\",\"seq\":7}"},
        {ReadFailure::None, true, 0,
         "{\"value\":256,\"time\":\"2026-12-22T12:00:00.125Z\",\"quality\":\"doubtful\",\"seq\":7}"},
        {ReadFailure::NoAnswer, false, 0,
         "{\"value\":null,\"time\":\"2026-12-22T12:00:00.125Z\",\"quality\":\"no_answer\",\"seq\":7}"},
        {ReadFailure::DamagedReply, false, 0,
         "{\"value\":null,\"time\":\"2026-12-22T12:00:00.125Z\",\"quality\":\"damaged_reply\",\"seq\":7}"},
        {ReadFailure::PortClosed, false, 0,
         "{\"value\":null,\"time\":\"2026-12-22T12:00:00.125Z\",\"quality\":\"port_closed\",\"seq\":7}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        r.failure = c.failure;
        r.doubtful = c.doubtful;
        EXPECT_EQ(NameJson(r, c.row, 7), c.json);
    }
    r.failure = ReadFailure::None;
    r.doubtful = false;
    EXPECT_EQ(PanelJson(r, 7).substr(PanelJson(r, 7).size() - 26), ",\"quality\":\"good\",\"seq\":7}");
}

class PublisherTest : public ::testing::Test {
protected:
    PublisherTest() {
        options.address = {"broker", 1883, false};
        options.station = "L3";
        options.user = "gw3";
        options.password = "s3creta";
    }
    // A reading of panel `panel` whose first byte is `first` and whose first address is named.
    PanelReading reading(int panel, int first, const std::string& name = "") {
        PanelReading r;
        r.panel = panel;
        r.wallClockMs = loop.wallClockMs();
        r.controller = 1;
        r.base = 16 * panel;
        r.bytes[0] = first;
        r.values = ShownValues(r.bytes, PanelFormat{});
        r.names[0] = name;
        return r;
    }
    std::vector<std::string> panelFirstBytes() const {
        std::vector<std::string> firsts;
        for (const auto& s : client.sent) {
            const auto at = s.payload.find("\"bytes\":[");
            if (at != std::string::npos)
                firsts.push_back(s.payload.substr(at + 9, s.payload.find(',', at) - at - 9));
        }
        return firsts;
    }

    FakeEventLoop loop;
    FakeBrokerClient client;
    CommErrorLog errorLog;
    PublishOptions options;
    Publisher publisher{client, loop, errorLog};
};

TEST_F(PublisherTest, ConnectsWithItsWillAndSaysOnlineBeforeTheQueue) {
    publisher.Start(options);
    ASSERT_EQ(client.connections.size(), 1u);
    const BrokerConnection& c = client.connections[0];
    EXPECT_EQ(c.host, "broker");
    EXPECT_EQ(c.port, 1883);
    EXPECT_EQ(c.user, "gw3");
    EXPECT_EQ(c.password, "s3creta");
    EXPECT_EQ(c.clientId, "visor-L3");
    EXPECT_EQ(c.willTopic, "visor/L3/status");
    EXPECT_EQ(c.willPayload, "offline");
    EXPECT_EQ(c.willQos, 1);

    publisher.PublishReading(reading(0, 11, "MOTOR #1"));  // waits: not connected yet
    EXPECT_TRUE(client.sent.empty());
    client.accept();
    ASSERT_EQ(client.sent.size(), 4u);
    EXPECT_EQ(client.sent[0].topic, "visor/L3/status");
    EXPECT_EQ(client.sent[0].payload, "online");
    EXPECT_EQ(client.sent[1].topic, "visor/L3/controller/1/health");
    EXPECT_EQ(client.sent[2].topic, "visor/L3/panel1");
    EXPECT_EQ(client.sent[3].topic, "visor/L3/equ/MOTOR%20%231");
    const auto named = nlohmann::json::parse(client.sent[3].payload);
    EXPECT_EQ(named["value"], 11);
    EXPECT_EQ(named["time"], IsoTimeMs(loop.wallClockMs()));
    EXPECT_EQ(named["quality"], "good");
    EXPECT_EQ(named["seq"], 1);
    for (const auto& s : client.sent) {
        EXPECT_EQ(s.qos, 1);
        EXPECT_TRUE(s.retain);
    }
    // Nothing of this is trouble: the error log stays closed, and never shows the password.
    EXPECT_TRUE(errorLog.controls.List1.empty());
    client.confirmAll();
    EXPECT_EQ(publisher.delivered(), 2);
    EXPECT_EQ(publisher.waiting(), 0u);
}

TEST_F(PublisherTest, QosZeroWhenChosen) {
    options.qos = 0;
    publisher.Start(options);
    EXPECT_EQ(client.connections[0].willQos, 0);
    client.accept();
    publisher.PublishReading(reading(0, 1));
    for (const auto& s : client.sent) EXPECT_EQ(s.qos, 0);
}

TEST_F(PublisherTest, HandsOverAtMostTheLimitOfUnconfirmedMessagesInOrder) {
    publisher.Start(options);
    client.accept();
    // The controller's health is known: from here on only the readings' messages go.
    publisher.PublishReading(reading(0, -1));
    client.confirmAll();
    client.sent.clear();
    const int readings = 2 * PUBLISH_IN_FLIGHT_LIMIT + 10;
    for (int i = 0; i < readings; ++i) publisher.PublishReading(reading(0, i));
    EXPECT_EQ(client.sent.size(), static_cast<std::size_t>(PUBLISH_IN_FLIGHT_LIMIT));
    client.confirmAll();
    ASSERT_EQ(client.sent.size(), static_cast<std::size_t>(readings));
    for (int i = 0; i < readings; ++i) EXPECT_EQ(panelFirstBytes()[i], std::to_string(i));
}

// Each hand-over wakes the client's network side: one reading is one hand-over, whatever its
// names, and a batch of confirmations lets the next messages go in one more.
TEST_F(PublisherTest, OneReadingIsOneHandOverAndABatchOfConfirmationsOneMore) {
    publisher.Start(options);
    client.accept();
    // The controller's health is known: from here on only the readings' messages go.
    publisher.PublishReading(reading(0, -1));
    client.confirmAll();
    client.handed.clear();
    const int before = client.batches;
    const long long deliveredBefore = publisher.delivered();
    PanelReading named = reading(0, 5);
    for (int k = 0; k < 16; ++k) named.names[k] = "N" + std::to_string(k);
    // Whole readings fit in flight until the last one, which partly waits.
    const int whole = PUBLISH_IN_FLIGHT_LIMIT / 17;
    for (int i = 1; i <= whole; ++i) {
        publisher.PublishReading(named);
        EXPECT_EQ(client.batches, before + i);
        EXPECT_EQ(client.handed.size(), 17u * static_cast<std::size_t>(i));
    }
    publisher.PublishReading(named);
    EXPECT_EQ(client.batches, before + whole + 1);
    EXPECT_EQ(client.handed.size(), static_cast<std::size_t>(PUBLISH_IN_FLIGHT_LIMIT));
    const std::size_t left = 17u * static_cast<std::size_t>(whole + 1) - PUBLISH_IN_FLIGHT_LIMIT;
    const std::vector<long long> confirmed = client.handed;
    client.handed.clear();
    client.events->brokerDelivered(confirmed);
    EXPECT_EQ(client.batches, before + whole + 2);
    EXPECT_EQ(client.handed.size(), left);
    EXPECT_EQ(publisher.delivered(), deliveredBefore + PUBLISH_IN_FLIGHT_LIMIT);
    // A confirmation told twice, or of no message of the queue, counts nothing.
    client.events->brokerDelivered({confirmed[0], 0});
    EXPECT_EQ(publisher.delivered(), deliveredBefore + PUBLISH_IN_FLIGHT_LIMIT);
    EXPECT_EQ(client.batches, before + whole + 2);
}

// The client keeps a reading's confirmations for the next reading, which takes them before it
// hands its own messages over: they wake nothing, and they make room in flight for it.
TEST_F(PublisherTest, TheNextReadingTakesTheConfirmationsTheClientKept) {
    publisher.Start(options);
    client.accept();
    // The controller's health is known: from here on only the readings' messages go.
    publisher.PublishReading(reading(0, -1));
    client.confirmAll();
    PanelReading named = reading(0, 5);
    for (int k = 0; k < 16; ++k) named.names[k] = "N" + std::to_string(k);
    const long long deliveredBefore = publisher.delivered();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int batches = client.batches;
        publisher.PublishReading(named);
        // Each reading goes whole, in one hand-over, behind the confirmations of the one before.
        EXPECT_EQ(client.batches, batches + 1);
        EXPECT_EQ(client.handed.size(), 17u);
        EXPECT_EQ(publisher.waiting(), 17u);
        EXPECT_EQ(publisher.delivered(), deliveredBefore + 17 * i);
        client.confirmHeld();
    }
    EXPECT_FALSE(client.prompt);
}

// A backlog asks for its confirmations at once, so that it drains as fast as the broker confirms,
// and so does a program that waits for its last messages; without them they may wait.
TEST_F(PublisherTest, ABacklogOrAnEndingProgramAsksForTheConfirmationsAtOnce) {
    publisher.Start(options);
    // More than fit in flight, while it connects.
    for (int i = 0; i < PUBLISH_IN_FLIGHT_LIMIT + 10; ++i) publisher.PublishReading(reading(0, i));
    client.accept();
    EXPECT_TRUE(client.prompt);
    client.confirmAll();
    EXPECT_EQ(publisher.waiting(), 0u);
    EXPECT_FALSE(client.prompt);
    publisher.PublishReading(reading(0, 100));
    EXPECT_FALSE(client.prompt);
    // What the client kept, the ending program takes itself; the rest it waits for as events.
    client.confirmHeld();
    const long long start = loop.nowMs();
    EXPECT_TRUE(publisher.FinishDelivering(1000));
    EXPECT_EQ(loop.nowMs(), start);
    publisher.PublishReading(reading(0, 101));
    bool promptWhileEnding = false;
    loop.scheduleIn(100, [&] {
        promptWhileEnding = client.prompt;
        client.confirmAll();
    });
    EXPECT_TRUE(publisher.FinishDelivering(1000));
    EXPECT_EQ(loop.nowMs(), start + 100);
    EXPECT_TRUE(promptWhileEnding);
    EXPECT_FALSE(client.prompt);
}

TEST_F(PublisherTest, ALostConnectionResendsTheUnconfirmedFirstAndTheQueueInOrder) {
    publisher.Start(options);
    client.accept();
    client.sent.clear();
    for (int i = 0; i < 5; ++i) publisher.PublishReading(reading(0, i));
    client.handed.erase(client.handed.begin(), client.handed.begin() + 2);  // 2 and 3 confirmed
    client.events->brokerDelivered({2, 3});
    client.lose();
    for (int i = 5; i < 8; ++i) publisher.PublishReading(reading(0, i));  // while away
    EXPECT_EQ(publisher.waiting(), 6u);
    EXPECT_EQ(publisher.state(), PublishState::WaitingToRetry);

    // Tried again after 1 s.
    loop.runUntil(999);
    EXPECT_EQ(client.connections.size(), 1u);
    loop.runUntil(1000);
    ASSERT_EQ(client.connections.size(), 2u);
    client.sent.clear();
    client.accept();
    client.confirmAll();
    EXPECT_EQ(client.sent.front().payload, "online");
    EXPECT_EQ(panelFirstBytes(), (std::vector<std::string>{"0", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(publisher.waiting(), 0u);
    // One line for the loss, one for the return.
    ASSERT_EQ(errorLog.controls.List1.size(), 2u);
    EXPECT_EQ(
        errorLog.controls.List1[0],
        "MQTT: se perdió la conexión con el broker broker:1883 (connection lost); los mensajes esperan en la "
        "cola");
    EXPECT_EQ(errorLog.controls.List1[1], "MQTT: conectado de nuevo con el broker broker:1883");
}

TEST_F(PublisherTest, RetriesAfterOneSecondDoublingUpToAMinuteAndLogsOnce) {
    publisher.Start(options);
    std::vector<long long> attempts{loop.nowMs()};
    for (int i = 0; i < 10; ++i) {
        client.refuse();
        const std::size_t before = client.connections.size();
        while (client.connections.size() == before) loop.runUntil(loop.nowMs() + 1);
        attempts.push_back(loop.nowMs());
    }
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < attempts.size(); ++i) gaps.push_back(attempts[i] - attempts[i - 1]);
    EXPECT_EQ(gaps,
              (std::vector<long long>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000, 60000}));
    ASSERT_EQ(errorLog.controls.List1.size(), 1u);
    EXPECT_EQ(errorLog.controls.List1[0],
              "MQTT: no se puede conectar con el broker broker:1883 (Connection refused); se reintentará");
    // A connection that succeeds and lasts starts the series again, and is said once.
    client.accept();
    EXPECT_EQ(errorLog.controls.List1.size(), 2u);
    loop.runUntil(loop.nowMs() + PUBLISH_STABLE_CONNECTION_MS);
    client.lose();
    loop.runUntil(loop.nowMs() + 1000);
    EXPECT_EQ(client.connections.size(), 12u);
    client.refuse();
    loop.runUntil(loop.nowMs() + 2000);
    EXPECT_EQ(client.connections.size(), 13u);
    EXPECT_EQ(errorLog.controls.List1.size(), 3u);  // the loss; its failed attempts say nothing more
}

TEST_F(PublisherTest, AStationTakenOverIsSaidOnceAndTriedWithTheBackOffNotEverySecond) {
    publisher.Start(options);
    client.accept();
    loop.runUntil(loop.nowMs() + PUBLISH_STABLE_CONNECTION_MS);
    // Another gateway connects with this station; each takes the connection back from the other.
    std::vector<long long> attempts;
    for (int i = 0; i < 8; ++i) {
        client.lose();
        const std::size_t before = client.connections.size();
        while (client.connections.size() == before) loop.runUntil(loop.nowMs() + 100);
        attempts.push_back(loop.nowMs());
        client.accept();
        loop.runUntil(loop.nowMs() + 500);
    }
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < attempts.size(); ++i) gaps.push_back(attempts[i] - attempts[i - 1]);
    // From one loss to the next attempt: 1 s after the connection that lasted, then doubling.
    EXPECT_EQ(gaps, (std::vector<long long>{2500, 4500, 8500, 16500, 32500, 60500, 60500}));
    // The loss of the connection that lasted is an ordinary one; the first short one too; the
    // second in a row asks, once.
    ASSERT_EQ(errorLog.controls.List1.size(), 5u);
    EXPECT_EQ(errorLog.controls.List1[2].rfind("MQTT: se perdió la conexión con el broker broker:1883", 0),
              0u);
    EXPECT_EQ(errorLog.controls.List1[3], "MQTT: conectado de nuevo con el broker broker:1883");
    EXPECT_EQ(
        errorLog.controls.List1[4],
        "MQTT: el broker broker:1883 corta la conexión poco después de aceptarla, 2 veces seguidas: ¿otra "
        "pasarela usa la estación \"L3\" (identificador visor-L3)? Dé a cada pasarela su propia estación "
        "(--station); se reintentará cada vez más despacio");
    // Once a connection lasts again, a later loss is an ordinary one, tried after 1 s.
    loop.runUntil(loop.nowMs() + PUBLISH_STABLE_CONNECTION_MS);
    client.lose();
    const std::size_t before = client.connections.size();
    loop.runUntil(loop.nowMs() + PUBLISH_FIRST_RETRY_MS);
    EXPECT_EQ(client.connections.size(), before + 1);
    ASSERT_EQ(errorLog.controls.List1.size(), 6u);
    EXPECT_EQ(errorLog.controls.List1[5].rfind("MQTT: se perdió la conexión con el broker broker:1883", 0),
              0u);
}

TEST_F(PublisherTest, AFailedReadTellsItsNamesWhyAndEveryReadingHasItsNumber) {
    publisher.Start(options);
    client.accept();
    publisher.PublishReading(reading(0, 5, "NIVEL"));
    PanelReading failed = reading(0, 5, "NIVEL");
    failed.failure = ReadFailure::NoAnswer;
    failed.values = {};
    loop.runUntil(loop.nowMs() + 250);
    failed.wallClockMs = loop.wallClockMs();
    publisher.PublishReading(failed);
    publisher.PublishReading(reading(1, 6));
    client.confirmAll();
    // The panel's message only for the good reads; the name's for both, the failed one without a
    // value, with the time of its own read.
    const auto panels = client.payloadsOf("visor/L3/panel1");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(panels[0])["seq"], 1);
    EXPECT_EQ(nlohmann::json::parse(client.payloadsOf("visor/L3/panel2").at(0))["seq"], 3);
    const auto named = client.payloadsOf("visor/L3/equ/NIVEL");
    ASSERT_EQ(named.size(), 2u);
    const auto second = nlohmann::json::parse(named[1]);
    EXPECT_TRUE(second["value"].is_null());
    EXPECT_EQ(second["quality"], "no_answer");
    EXPECT_EQ(second["seq"], 2);
    EXPECT_EQ(second["time"], IsoTimeMs(failed.wallClockMs));
    EXPECT_NE(nlohmann::json::parse(named[0])["time"], second["time"]);
}

// The names the broker takes: trailing blanks cut, blank ones none, and a name two or more
// addresses share is found with all of them; entries from the word region on are never published.
TEST(PublishSharedNames, ANameOfTwoAddressesIsFoundWithBoth) {
    EquNames names{};
    names[5] = "MODO ";
    names[37] = "MODO";
    names[40] = "NIVEL";
    names[41] = "NIVEL     ";
    names[300] = "NIVEL";
    names[7] = "   ";
    names[8] = "   ";
    names[576] = "MODO";  // no panel shows it
    EXPECT_EQ(SharedNames(names), (std::vector<SharedName>{{"MODO", {5, 37}}, {"NIVEL", {40, 41, 300}}}));
    EXPECT_EQ(OtherAddressesNamedAs(names, 37), std::vector<int>{5});
    EXPECT_TRUE(OtherAddressesNamedAs(names, 7).empty());
    EXPECT_EQ(SharedNameText({"NIVEL", {40, 41, 300}}),
              "el nombre NIVEL está en las direcciones 40, 41 y 300");
    EXPECT_EQ(
        SharedNamesProblem(names),
        "el nombre MODO está en las direcciones 5 y 37; el nombre NIVEL está en las direcciones 40, 41 y "
        "300. Un nombre se publica en su propio tema del broker y debe ser de una sola dirección: dé a "
        "cada dirección su propio nombre");
    names[37] = "MODO2";
    names[41] = "";
    names[300] = "NIVEL3";
    EXPECT_EQ(SharedNamesProblem(names), "");
}

// In the program with windows the names change as the operator works: a name that two addresses
// share gets no value on its topic, said once, and is published again once it is of one address.
TEST_F(PublisherTest, ASharedNameIsNotPublishedWhileItIsShared) {
    EquNames names{};
    names[0] = "MODO";
    names[16] = "MODO ";
    publisher.setEquNames(&names);
    publisher.Start(options);
    client.accept();
    publisher.PublishReading(reading(0, 1, "MODO"));
    publisher.PublishReading(reading(1, 2, "MODO"));
    publisher.PublishReading(reading(0, 3, "MODO"));
    client.confirmAll();
    EXPECT_TRUE(client.payloadsOf("visor/L3/equ/MODO").empty());
    EXPECT_EQ(panelFirstBytes(), (std::vector<std::string>{"1", "2", "3"}));  // the panels go on
    std::vector<std::string> said;
    for (const std::string& line : errorLog.controls.List1)
        if (line.find("MODO") != std::string::npos) said.push_back(line);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("MQTT: el nombre MODO está en las direcciones 0 y 16: no se publica en "
                           "visor/L3/equ/MODO"),
              std::string::npos)
        << said[0];
    names[16] = "OTRO";
    publisher.PublishReading(reading(0, 4, "MODO"));
    client.confirmAll();
    EXPECT_EQ(client.payloadsOf("visor/L3/equ/MODO").size(), 1u);
    // Shared again between two readings: its value is taken off the broker, and none follows.
    names[16] = "MODO";
    publisher.PublishReading(reading(0, 5, "MODO"));
    publisher.PublishReading(reading(0, 6, "MODO"));
    client.confirmAll();
    EXPECT_EQ(client.payloadsOf("visor/L3/equ/MODO"),
              (std::vector<std::string>{client.payloadsOf("visor/L3/equ/MODO")[0], ""}));
}

// A name renamed or cleared leaves no retained value behind on the broker: its topic gets an
// empty retained message after its last value. A name that moved to another address keeps its
// topic, fed from there.
TEST_F(PublisherTest, ARenamedOrClearedNameClearsItsOldTopic) {
    publisher.Start(options);
    client.accept();
    const auto onTopic = [this](const std::string& name) {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& s : client.sent)
            if (s.topic == "visor/L3/equ/" + name) out.push_back({s.payload, s.retain});
        return out;
    };
    publisher.PublishReading(reading(0, 1, "MODO"));
    publisher.PublishReading(reading(0, 2, "NIVEL"));  // renamed
    publisher.PublishReading(reading(0, 3, ""));       // cleared
    client.confirmAll();
    auto modo = onTopic("MODO");
    ASSERT_EQ(modo.size(), 2u);
    EXPECT_NE(modo[0].first, "");
    EXPECT_EQ(modo[1], (std::pair<std::string, bool>{"", true}));
    auto nivel = onTopic("NIVEL");
    ASSERT_EQ(nivel.size(), 2u);
    EXPECT_EQ(nivel[1], (std::pair<std::string, bool>{"", true}));

    // BOMBA moves from address 0 to address 16: its topic stays, and is not cleared.
    publisher.PublishReading(reading(0, 4, "BOMBA"));
    publisher.PublishReading(reading(1, 5, "BOMBA"));
    publisher.PublishReading(reading(0, 6, "OTRO"));
    client.confirmAll();
    for (const auto& [payload, retain] : onTopic("BOMBA")) EXPECT_NE(payload, "");
    EXPECT_EQ(onTopic("BOMBA").size(), 2u);
}

// With report by exception, a name whose topic was cleared publishes its next value, even one
// within its dead band of the last it sent before.
TEST_F(PublisherTest, ANameBackAfterItsTopicWasClearedIsNewsAgain) {
    options.byException.everySeconds = 60;
    publisher.Start(options);
    client.accept();
    publisher.PublishReading(reading(0, 1, "MODO"));
    publisher.PublishReading(reading(0, 1, "MODO"));  // no news
    publisher.PublishReading(reading(0, 1, "OTRO"));  // renamed: MODO's topic cleared
    publisher.PublishReading(reading(0, 1, "MODO"));  // back, with the same value
    client.confirmAll();
    const auto modo = client.payloadsOf("visor/L3/equ/MODO");
    ASSERT_EQ(modo.size(), 3u);
    EXPECT_EQ(modo[1], "");
    EXPECT_EQ(nlohmann::json::parse(modo[2])["value"], 1);
}

TEST_F(PublisherTest, AFullQueueDropsTheOldestAndSaysSoOnce) {
    options.queueLimit = 5;
    publisher.Start(options);
    client.refuse();
    for (int i = 0; i < 8; ++i) publisher.PublishReading(reading(0, i));
    EXPECT_EQ(publisher.waiting(), 5u);
    EXPECT_EQ(publisher.dropped(), 3);
    ASSERT_EQ(errorLog.controls.List1.size(), 2u);
    EXPECT_EQ(errorLog.controls.List1[1],
              "MQTT: la cola está llena (5 mensajes); se descartan las lecturas más antiguas");
    loop.runUntil(1000);
    client.accept();
    client.confirmAll();
    EXPECT_EQ(panelFirstBytes(), (std::vector<std::string>{"3", "4", "5", "6", "7"}));
    ASSERT_EQ(errorLog.controls.List1.size(), 3u);
    EXPECT_EQ(
        errorLog.controls.List1[2],
        "MQTT: conectado de nuevo con el broker broker:1883; se descartaron 3 mensajes por la cola llena");
}

TEST_F(PublisherTest, AFullQueueDropsWholeReadingsNeverAPanelWithoutItsNames) {
    options.queueLimit = 7;
    publisher.Start(options);
    client.refuse();
    auto named = [this](int first) {
        PanelReading r = reading(0, first, "NIVEL");
        r.names[1] = "CAUDAL";
        return r;
    };
    for (int i = 0; i < 4; ++i) publisher.PublishReading(named(i));  // 3 messages each
    EXPECT_EQ(publisher.waiting(), 6u);
    EXPECT_EQ(publisher.dropped(), 6);
    loop.runUntil(1000);
    client.accept();
    client.confirmAll();
    EXPECT_EQ(panelFirstBytes(), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/NIVEL"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/CAUDAL"), (std::vector<std::string>{"0", "0"}));
}

TEST_F(PublisherTest, AQueueGivenAsATimeSpanKeepsTheReadingsOfThatSpan) {
    options.queueLimit = PUBLISH_LARGEST_QUEUE_LIMIT;
    options.queueSeconds = 10;
    publisher.Start(options);
    client.refuse();
    for (int i = 0; i < 30; ++i) {
        publisher.PublishReading(reading(0, i, "NIVEL"));
        loop.runUntil(loop.nowMs() + 1000);
        if (client.connections.size() > static_cast<std::size_t>(i + 1)) client.refuse();
    }
    // Queued at 0 s .. 29 s: the last one finds those from 19 s on within its 10 s, whole.
    EXPECT_EQ(publisher.waiting(), 22u);
    ASSERT_GE(errorLog.controls.List1.size(), 2u);
    EXPECT_EQ(
        errorLog.controls.List1[1],
        "MQTT: la cola está llena (10 s de lecturas o 100000000 mensajes); se descartan las lecturas más "
        "antiguas");
    client.accept();
    client.confirmAll();
    EXPECT_EQ(panelFirstBytes().front(), "19");
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/NIVEL").front(), "19");
}

TEST_F(PublisherTest, AMessageTheClientCannotTakeIsDroppedCountedSaidOnceAndTheRestGoOn) {
    publisher.Start(options);
    client.accept();
    const std::string longName(70000, 'N');  // its topic passes the 65535 bytes MQTT allows
    for (int i = 0; i < 3; ++i) {
        PanelReading r = reading(0, i, "NIVEL");
        r.names[1] = longName;
        publisher.PublishReading(r);
        client.confirmAll();
    }
    EXPECT_EQ(publisher.refused(), 3);
    EXPECT_EQ(publisher.waiting(), 0u);
    EXPECT_EQ(panelFirstBytes(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/NIVEL"), (std::vector<std::string>{"0", "1", "2"}));
    for (const auto& sent : client.sent) EXPECT_LE(sent.topic.size(), MQTT_LONGEST_TOPIC);
    ASSERT_EQ(errorLog.controls.List1.size(), 1u);
    EXPECT_EQ(errorLog.controls.List1[0],
              "MQTT: se descarta el mensaje de visor/L3/equ/" + std::string(47, 'N') +
                  "...: el tema tiene 70013 bytes y MQTT admite 65535; los demás siguen");
}

// Trying again soon cannot mend a wrong password, so this refusal skips the doubling series and
// waits the longest interval from the first time on. The rounds check both sides of it: no attempt
// 1 ms before its end, one at its end.
TEST_F(PublisherTest, RefusedCredentialsGetOneMessageAndNoStormOfAttempts) {
    publisher.Start(options);
    for (int i = 0; i < 5; ++i) {
        client.refuse(BrokerRefusal::Credentials);
        loop.runUntil(loop.nowMs() + PUBLISH_LONGEST_RETRY_MS - 1);
        EXPECT_EQ(client.connections.size(), static_cast<std::size_t>(i + 1));
        loop.runUntil(loop.nowMs() + 1);
        EXPECT_EQ(client.connections.size(), static_cast<std::size_t>(i + 2));
    }
    ASSERT_EQ(errorLog.controls.List1.size(), 1u);
    EXPECT_EQ(
        errorLog.controls.List1[0],
        "MQTT: el broker broker:1883 rechazó el usuario o la contraseña; revise el usuario y el archivo de "
        "la contraseña");
    EXPECT_TRUE(publisher.credentialsRefused());
    for (const auto& line : errorLog.controls.List1) EXPECT_EQ(line.find("s3creta"), std::string::npos);
}

// The reading handed over before Stop was not confirmed, so it still counts as waiting, and the
// one made afterwards is not added: hence 1, not 2. Two minutes pass to show that no retry was
// left scheduled.
TEST_F(PublisherTest, StopDropsTheConnectionAndKeepsTheQueue) {
    publisher.Start(options);
    client.accept();
    publisher.PublishReading(reading(0, 1));
    publisher.Stop();
    EXPECT_EQ(client.closes, 1);
    EXPECT_EQ(publisher.state(), PublishState::Stopped);
    loop.runUntil(120000);
    EXPECT_EQ(client.connections.size(), 1u);  // no attempts while stopped
    publisher.PublishReading(reading(0, 2));   // nothing is queued while stopped
    EXPECT_EQ(publisher.waiting(), 1u);
}

TEST_F(PublisherTest, AnEndingProgramWaitsABoundedTimeForTheBrokerToHaveEverything) {
    publisher.Start(options);
    client.accept();
    // The controller's health is known: from here on only the readings' messages go.
    publisher.PublishReading(reading(0, -1));
    client.confirmAll();
    client.handed.clear();  // "online" and the health, whose confirmation nobody waits for
    for (int i = 0; i < 30; ++i) publisher.PublishReading(reading(0, i));
    // The broker confirms 10 every 100 ms.
    for (int t = 100; t <= 300; t += 100)
        loop.schedule(t, [this] {
            for (int k = 0; k < 10 && !client.handed.empty(); ++k) {
                const long long id = client.handed.front();
                client.handed.erase(client.handed.begin());
                client.events->brokerDelivered({id});
            }
        });
    EXPECT_TRUE(publisher.FinishDelivering(1000));
    EXPECT_EQ(loop.nowMs(), 300);
    // A broker that confirms nothing holds the end for the time given, no longer.
    publisher.PublishReading(reading(0, 99));
    EXPECT_FALSE(publisher.FinishDelivering(500));
    EXPECT_EQ(loop.nowMs(), 800);
    // Without a connection there is nothing to wait for.
    client.lose();
    EXPECT_FALSE(publisher.FinishDelivering(500));
    EXPECT_EQ(loop.nowMs(), 800);
}

// Report by exception on the simulated clock: at least every 10 s, NIVEL's dead band 5, the
// others' 0. Each step is one read of panel 1 with NIVEL at row 0 and CAUDAL at row 2.
TEST_F(PublisherTest, ByExceptionANameGoesWhenItMovesPastItsBandChangesQualityOrIsDue) {
    options.byException.everySeconds = 10;
    options.byException.deadBands["NIVEL"] = 5;
    publisher.Start(options);
    client.accept();
    const struct {
        long long atMs;
        int nivel, caudal;
        ReadFailure failure;
        bool doubtful;
        bool nivelGoes, caudalGoes;
    } steps[] = {
        {0, 100, 7, ReadFailure::None, false, true, true},             // first values
        {1000, 104, 7, ReadFailure::None, false, false, false},        // within the band, unchanged
        {2000, 95, 8, ReadFailure::None, false, false, true},          // 5 is not more than 5
        {3000, 106, 8, ReadFailure::None, false, true, false},         // 6 from the last sent (100)
        {4000, 106, 8, ReadFailure::NoAnswer, false, true, true},      // no value now, and why
        {5000, 106, 8, ReadFailure::NoAnswer, false, false, false},    // still none
        {6000, 106, 8, ReadFailure::DamagedReply, false, true, true},  // another reason
        {7000, 106, 8, ReadFailure::None, false, true, true},          // a value again
        {16999, 108, 8, ReadFailure::None, false, false, false},
        {17000, 108, 8, ReadFailure::None, false, true, true},  // 10 s since they last went
        {18000, 108, 8, ReadFailure::None, true, true, true},   // in doubt
        {19000, 108, 8, ReadFailure::None, false, true, true},  // good again
    };
    std::vector<std::string> nivel, caudal;
    int goodReads = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atMs);
        loop.runUntil(step.atMs);
        PanelReading r = reading(0, step.nivel, "NIVEL");
        r.monotonicMs = loop.nowMs();
        r.bytes[2] = step.caudal;
        r.values = ShownValues(r.bytes, PanelFormat{});
        r.names[2] = "CAUDAL";
        r.failure = step.failure;
        r.doubtful = step.doubtful;
        if (step.failure != ReadFailure::None) r.values = {};
        goodReads += step.failure == ReadFailure::None ? 1 : 0;
        const std::size_t before = client.sent.size();
        publisher.PublishReading(r);
        client.confirmAll();
        std::set<std::string> went;
        for (std::size_t i = before; i < client.sent.size(); ++i) went.insert(client.sent[i].topic);
        EXPECT_EQ(went.count("visor/L3/equ/NIVEL"), step.nivelGoes ? 1u : 0u);
        EXPECT_EQ(went.count("visor/L3/equ/CAUDAL"), step.caudalGoes ? 1u : 0u);
        if (step.nivelGoes)
            nivel.push_back(step.failure == ReadFailure::None ? std::to_string(step.nivel) : "null");
        if (step.caudalGoes)
            caudal.push_back(step.failure == ReadFailure::None ? std::to_string(step.caudal) : "null");
    }
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/NIVEL"), nivel);
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/CAUDAL"), caudal);
    // The panel's message still goes with every good read.
    EXPECT_EQ(client.payloadsOf("visor/L3/panel1").size(), static_cast<std::size_t>(goodReads));
    // A name's messages keep their reading's number: the gaps are the reads that were no news.
    EXPECT_EQ(nlohmann::json::parse(client.payloadsOf("visor/L3/equ/CAUDAL").at(1))["seq"], 3);

    // Started again (new bands, or the same), every name's next value is news.
    publisher.Start(options);
    client.accept();
    const std::size_t before = client.sent.size();
    PanelReading same = reading(0, 108, "NIVEL");
    same.monotonicMs = loop.nowMs();
    publisher.PublishReading(same);
    ASSERT_EQ(client.payloadsOf("visor/L3/equ/NIVEL").size(), nivel.size() + 1);
    EXPECT_GT(client.sent.size(), before);
}

// A reading dropped from a full queue never reached the broker, nor what it carried of its names:
// the first reading the broker gets afterwards sends every name, changed or not.
TEST_F(PublisherTest, ByExceptionAfterReadingsWereDroppedEveryNameGoesOnceMore) {
    options.byException.everySeconds = 3600;
    options.queueLimit = 2;
    publisher.Start(options);
    client.refuse();
    auto readNivel = [this](int value) {
        loop.runUntil(loop.nowMs() + 100);
        PanelReading r = reading(0, value, "NIVEL");
        r.monotonicMs = loop.nowMs();
        publisher.PublishReading(r);
    };
    readNivel(1);  // the panel and NIVEL
    readNivel(2);  // the same: the first is dropped
    readNivel(2);  // no news, the panel alone: the second is dropped, and NIVEL's 2 with it
    EXPECT_EQ(publisher.waiting(), 1u);
    loop.runUntil(loop.nowMs() + PUBLISH_FIRST_RETRY_MS);
    client.accept();
    client.confirmAll();
    EXPECT_TRUE(ValuesOf(client, "visor/L3/equ/NIVEL").empty());
    readNivel(2);
    client.confirmAll();
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/NIVEL"), std::vector<std::string>{"2"});
    readNivel(2);  // and then no news is no news again
    client.confirmAll();
    EXPECT_EQ(ValuesOf(client, "visor/L3/equ/NIVEL"), std::vector<std::string>{"2"});
    EXPECT_EQ(panelFirstBytes(), (std::vector<std::string>{"2", "2", "2"}));
}

TEST(PublishDiscovery, EachTextIsOneIdentifierHomeAssistantTakes) {
    const struct {
        const char* text;
        const char* id;
    } cases[] = {
        {"NIVEL", "NIVEL"},
        {"Motor1", "Motor1"},
        {"MOTOR_1", "MOTOR_5F1"},
        {"a-b", "a_2Db"},
        {"temp. horno", "temp_2E_20horno"},
        {"A\xC3\x91O", "A_C3_91O"},
        {"a/+#", "a_2F_2B_23"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DiscoveryId(c.text), c.id);
    }
    EXPECT_EQ(DiscoveryTopic("homeassistant", {"visor", "planta2-ttyUSB0"}, "NIVEL"),
              "homeassistant/sensor/visor-planta2_2DttyUSB0/NIVEL/config");
    EXPECT_EQ(DiscoveryTopic("ha", {"planta_1", "L1"}, "a b"), "ha/sensor/planta_5F1-L1/a_20b/config");
    EXPECT_EQ(DiscoveryPrefixProblem("homeassistant"), "");
    EXPECT_EQ(
        DiscoveryPrefixProblem("home/assistant"),
        "el prefijo del descubrimiento de Home Assistant (--discovery-prefix, o \"discoveryPrefix\" en "
        "visor-mqtt.json) solo admite letras sin acentos, cifras, \"-\", \"_\" y \".\": home/assistant");
}

// A renamed name's sensor leaves the broker with its value, and is not announced again.
TEST_F(PublisherTest, ARenamedNamesSensorIsClearedWithItsTopic) {
    options.discoveryPrefix = "homeassistant";
    publisher.Start(options);
    client.accept();
    const std::string modo = "homeassistant/sensor/visor-L3/MODO/config";
    publisher.PublishReading(reading(0, 1, "MODO"));
    publisher.PublishReading(reading(0, 2, "NIVEL"));
    client.confirmAll();
    const auto configs = client.payloadsOf(modo);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_NE(configs[0], "");
    EXPECT_EQ(configs[1], "");
    for (const auto& m : client.sent) EXPECT_TRUE(m.topic != modo || m.retain) << m.topic;
    // After the clearing of its value.
    std::vector<std::string> order;
    for (const auto& m : client.sent)
        if (m.payload.empty()) order.push_back(m.topic);
    EXPECT_EQ(order, (std::vector<std::string>{"visor/L3/equ/MODO", modo}));
    // A new connection announces the names read now, not the old one.
    client.lose();
    loop.runUntil(loop.nowMs() + PUBLISH_FIRST_RETRY_MS);
    client.accept();
    EXPECT_EQ(client.payloadsOf(modo).size(), 2u);
    EXPECT_EQ(client.payloadsOf("homeassistant/sensor/visor-L3/NIVEL/config").size(), 2u);
}

TEST_F(PublisherTest, DiscoveryGoesBeforeTheValuesOncePerNameAndAgainAtEachConnection) {
    options.discoveryPrefix = "homeassistant";
    publisher.Start(options);
    client.accept();
    const std::string nivel = "homeassistant/sensor/visor-L3/NIVEL/config";
    const std::string caudal = "homeassistant/sensor/visor-L3/CAUDAL/config";
    auto read = [this](int controller) {
        PanelReading r = reading(0, 5, "NIVEL");
        r.names[2] = "CAUDAL";
        r.controller = controller;
        publisher.PublishReading(r);
        client.confirmAll();
    };
    auto topics = [this] {
        std::vector<std::string> sent;
        for (const auto& m : client.sent) sent.push_back(m.topic);
        return sent;
    };
    auto deviceOf = [](const std::string& config) {
        return nlohmann::json::parse(config)["device"]["identifiers"][0].get<std::string>();
    };
    read(1);
    read(1);
    const std::vector<std::string> first{"visor/L3/status",
                                         "visor/L3/controller/1/health",
                                         nivel,
                                         caudal,
                                         "visor/L3/panel1",
                                         "visor/L3/equ/NIVEL",
                                         "visor/L3/equ/CAUDAL",
                                         "visor/L3/panel1",
                                         "visor/L3/equ/NIVEL",
                                         "visor/L3/equ/CAUDAL"};
    EXPECT_EQ(topics(), first);
    for (const auto& m : client.sent)
        if (m.topic == nivel) {
            EXPECT_TRUE(m.retain);
            EXPECT_EQ(m.qos, 1);
            EXPECT_EQ(nlohmann::json::parse(m.payload)["state_topic"], "visor/L3/equ/NIVEL");
        }
    // The names now read from controller 4: their sensors move to its device.
    read(4);
    ASSERT_EQ(client.payloadsOf(nivel).size(), 2u);
    EXPECT_EQ(deviceOf(client.payloadsOf(nivel)[0]), "visor/L3/controller/1");
    EXPECT_EQ(deviceOf(client.payloadsOf(nivel)[1]), "visor/L3/controller/4");
    EXPECT_EQ(nlohmann::json::parse(client.payloadsOf(nivel)[1])["availability"][1]["topic"],
              "visor/L3/controller/4/health");
    // A broker that restarted without its store has them all again at once.
    client.lose();
    loop.runUntil(loop.nowMs() + PUBLISH_FIRST_RETRY_MS);
    const std::size_t before = client.sent.size();
    client.accept();
    ASSERT_GE(client.sent.size(), before + 3);
    EXPECT_EQ(client.sent[before].topic, "visor/L3/status");
    EXPECT_EQ(client.sent[before + 1].topic, caudal);
    EXPECT_EQ(client.sent[before + 2].topic, nivel);
    EXPECT_EQ(deviceOf(client.sent[before + 2].payload), "visor/L3/controller/4");

    // Without discovery nothing goes under its prefix.
    FakeBrokerClient plainClient;
    Publisher plain(plainClient, loop, errorLog);
    options.discoveryPrefix.clear();
    plain.Start(options);
    plainClient.accept();
    plain.PublishReading(reading(0, 5, "NIVEL"));
    for (const auto& m : plainClient.sent) EXPECT_EQ(m.topic.rfind("homeassistant/", 0), std::string::npos);
}

class PanelPublishingTest : public AppFixture {};

TEST_F(PanelPublishingTest, AValidPanelReadBecomesItsMessages) {
    app.Start();
    port.open();
    for (int p = 0; p < 3; ++p) {
        app.settings.panelEnabled[p] = p == 1 ? 1 : 0;
        app.settings.panelStation[p] = 4;
    }
    app.settings.panelBase[1] = 48;
    app.mainForm.controls.panels[1].chkSigno.checked = true;
    app.files.equNames[48] = "NIVEL \xD1";  // code page 1252 "Ñ"
    app.files.equNames[63] = "ULT#";
    std::array<std::uint8_t, 16> memory{};
    for (int k = 0; k < 16; ++k) memory[k] = static_cast<std::uint8_t>(250 - k);
    controller.blocks[4 * 256 + 3] = memory;

    FakeBrokerClient client;
    CommErrorLog log;
    Publisher publisher(client, loop, log);
    PublishOptions options;
    options.address = {"broker", 1883, false};
    options.station = "L1";
    publisher.Start(options);
    client.accept();
    PanelPublishing publishing(app.mainForm.view.panelRead, publisher);
    const long long before = loop.wallClockMs();
    app.link.acquisition.RunSinglePass();

    const auto panels = client.payloadsOf("visor/L1/panel2");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_NE(panels[0].find("\"controller\":4,\"base\":48,"
                             "\"bytes\":[250,249,248,247,246,245,244,243,242,241,240,239,238,237,236,235]"),
              std::string::npos)
        << panels[0];
    EXPECT_NE(panels[0].find("\"values\":[" + std::to_string(250 + 256 * 249 - 65536) + ","),
              std::string::npos);
    EXPECT_NE(panels[0].find(",235],\"names\":[\"NIVEL \xC3\x91\","), std::string::npos);
    EXPECT_NE(panels[0].find("\"time\":\"" + IsoTimeMs(before).substr(0, 17)), std::string::npos);
    EXPECT_EQ(ValuesOf(client, "visor/L1/equ/NIVEL%20%C3%91"),
              std::vector<std::string>{std::to_string(250 + 256 * 249 - 65536)});
    EXPECT_EQ(ValuesOf(client, "visor/L1/equ/ULT%23"), std::vector<std::string>{"235"});
    EXPECT_TRUE(client.payloadsOf("visor/L1/panel1").empty());
}

TEST_F(PanelPublishingTest, AControllerThatGoesSilentAndReturnsIsTwoHealthChanges) {
    app.Start();
    port.open();
    for (int p = 0; p < 3; ++p) {
        app.settings.panelEnabled[p] = p == 0 ? 1 : 0;
        app.settings.panelStation[p] = 2;
    }
    FakeBrokerClient client;
    CommErrorLog log;
    Publisher publisher(client, loop, log);
    std::vector<std::string> lines;
    publisher.onHealthChange = [&lines](const std::string& line) { lines.push_back(line); };
    PublishOptions options;
    options.address = {"broker", 1883, false};
    options.station = "L1";
    publisher.Start(options);
    client.accept();
    PanelPublishing publishing(app.mainForm.view.panelRead, publisher);
    const std::string topic = "visor/L1/controller/2/health";
    const auto health = [&] {
        std::vector<nlohmann::json> states;
        for (const auto& payload : client.payloadsOf(topic)) states.push_back(nlohmann::json::parse(payload));
        return states;
    };

    app.link.acquisition.RunSinglePass();
    app.link.acquisition.RunSinglePass();
    ASSERT_EQ(health().size(), 1u);  // its first state, and no line: a start is no news
    EXPECT_EQ(health()[0]["state"], "answering");
    EXPECT_TRUE(health()[0]["reason"].is_null());
    EXPECT_TRUE(lines.empty());

    const auto answers = port.responder;
    port.responder = [](const std::vector<std::uint8_t>&) { return std::nullopt; };
    const long long silentFrom = loop.wallClockMs();
    for (int i = 0; i < 3; ++i) app.link.acquisition.RunSinglePass();
    port.responder = answers;
    for (int i = 0; i < 3; ++i) app.link.acquisition.RunSinglePass();

    const auto states = health();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1]["state"], "silent");
    EXPECT_EQ(states[1]["reason"], "no_answer");
    const std::string since = states[1]["since"];
    EXPECT_GE(since, IsoTimeMs(silentFrom));
    EXPECT_EQ(states[2]["state"], "answering");
    EXPECT_GT(std::string(states[2]["since"]), since);
    for (const auto& s : client.sent) {
        EXPECT_TRUE(s.topic != topic || s.retain);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "el controlador 2 no responde desde " + since + " (no contesta)");
    EXPECT_EQ(lines[1], "el controlador 2 responde de nuevo");
}

TEST_F(PublisherTest, AHealthChangeInAnOutageReachesTheBrokerAtTheReturnOnceAndFirst) {
    publisher.Start(options);
    client.accept();
    publisher.PublishReading(reading(0, 1));
    client.confirmAll();
    client.lose();
    PanelReading failed = reading(0, 1);
    failed.failure = ReadFailure::PortClosed;
    publisher.PublishReading(failed);
    publisher.PublishReading(failed);
    loop.runUntil(loop.nowMs() + PUBLISH_FIRST_RETRY_MS);
    const std::size_t before = client.sent.size();
    client.accept();
    ASSERT_GE(client.sent.size(), before + 2);
    EXPECT_EQ(client.sent[before + 1].topic, "visor/L3/controller/1/health");  // after "online"
    EXPECT_EQ(nlohmann::json::parse(client.sent[before + 1].payload)["reason"], "port_closed");
    EXPECT_EQ(client.payloadsOf("visor/L3/controller/1/health").size(), 2u);
    // A later connection has nothing new to say about it.
    client.lose();
    loop.runUntil(loop.nowMs() + 2 * PUBLISH_FIRST_RETRY_MS);
    client.accept();
    EXPECT_EQ(client.payloadsOf("visor/L3/controller/1/health").size(), 2u);
}

}  // namespace
}  // namespace visor::test
