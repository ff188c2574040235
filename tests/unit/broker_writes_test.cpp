// Writes from the broker on the simulated clock, over the fake broker client and the fake serial
// port with the whole program: the writable list of the settings file, the write of one byte or
// word through slot 9 (block read, one write of that block with only the named bytes changed,
// the value read back), and every refusal with nothing on the line and its answer.
#include "publish/broker_writes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "fake_broker_client.h"
#include "publish/publish_form.h"
#include "publish/publish_settings_file.h"
#include "publish/topics.h"

namespace visor::test {
namespace {

using nlohmann::json;

TEST(WritableNames, AreReadFromTheSettingsFileWithTheirTypeAndRange) {
    PublishSettings s;
    std::string error;
    ASSERT_TRUE(DecodePublishSettings(R"({"broker":"mqtt://b","writable":[
        {"name":"CONSIGNA  ","controller":3,"type":"word","min":0,"max":1500},
        {"name":"MODO","type":"byte","signed":true},
        {"name":"TEMP","region":"word","max":1000}]})",
                                      s, error))
        << error;
    ASSERT_EQ(s.writable.size(), 3u);
    EXPECT_EQ(s.writable[2], (WritableName{"TEMP", 1, WritableType::RegionWord, false, 0, 1000}));
    EXPECT_EQ(s.writable[0], (WritableName{"CONSIGNA", 3, WritableType::Word, false, 0, 1500}));
    EXPECT_EQ(s.writable[1], (WritableName{"MODO", 1, WritableType::Byte, true, -128, 127}));
    // Kept through the file the window writes.
    PublishSettings again;
    ASSERT_TRUE(DecodePublishSettings(EncodePublishSettings(s), again, error)) << error;
    EXPECT_EQ(again.writable, s.writable);
    // By default nothing is writable, and the file says nothing of it.
    EXPECT_TRUE(PublishSettings{}.writable.empty());
    EXPECT_EQ(EncodePublishSettings(PublishSettings{}).find("writable"), std::string::npos);
}

TEST(WritableNames, RefuseWhatCannotBeWrittenSafely) {
    const struct {
        const char* writable;
        const char* cause;
    } cases[] = {
        {R"({"name":"A"})", ""},
        {R"("A")", "no es un objeto JSON"},
        {R"({"type":"byte"})", "falta \"name\""},
        {R"({"name":"   "})", "vacío"},
        {R"({"name":"A","type":"float"})", "\"type\" debe ser"},
        {R"({"name":"A","max":256})", "\"max\" debe ser un número entero de 0 a 255"},
        {R"({"name":"A","type":"word","signed":true,"min":-40000})", "de -32768 a 32767"},
        {R"({"name":"A","min":2.5})", "\"min\""},
        {R"({"name":"A","min":10,"max":5})", "mayor que"},
        {R"({"name":"A","signed":"yes"})", "\"signed\""},
        {R"({"name":"A","controller":300})", "\"controller\""},
        {R"({"name":"A"},{"name":"A "})", "ya está en la lista"},
        {R"({"name":"A","region":"word"})", ""},
        {R"({"name":"A","region":"byte","type":"word"})", ""},
        {R"({"name":"A","region":"word","type":"byte"})", "es una palabra"},
        {R"({"name":"A","region":"word","signed":true})", "no tienen signo"},
        {R"({"name":"A","region":"word","max":16384})", "de 0 a 16383"},
        {R"({"name":"A","region":"bit"})", "\"region\" debe ser \"byte\" o \"word\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writable);
        PublishSettings s;
        std::string error;
        const bool ok = DecodePublishSettings(std::string(R"({"writable":[)") + c.writable + "]}", s, error);
        EXPECT_EQ(ok, std::string(c.cause).empty()) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
}

// Controller 1's block 2 holds 0x20..0x2F; CONSIGNA is the word at 37 (block 2, rows 5 and 6),
// MODO the byte at 40; panel 3 shows block 2 of controller 1.
class BrokerWritesTest : public AppFixture {
protected:
    BrokerWritesTest() {
        app.Start();
        port.open();
        for (int p = 0; p < 3; ++p) {
            app.settings.panelEnabled[p] = 1;
            app.settings.panelStation[p] = 1;
            app.settings.panelBase[p] = static_cast<std::int16_t>(16 * p);
        }
        for (int k = 0; k < 16; ++k) controller.blocks[256 + 2][k] = static_cast<std::uint8_t>(0x20 + k);
        app.files.equNames[37] = "CONSIGNA";
        app.files.equNames[40] = "MODO      ";
        PublishOptions options;
        options.address = {"broker", 1883, false};
        options.station = "L1";
        options.writable = {{"CONSIGNA", 1, WritableType::Word, false, 0, 1500},
                            {"MODO", 1, WritableType::Byte, true, -10, 10}};
        publisher.Start(options);
        client.accept();
    }

    // Runs the loop until `stopAtMs`, with the requests delivered at their times.
    void runUntil(long long stopAtMs) {
        loop.schedule(stopAtMs, [this] { app.link.acquisition.RequestStop(); });
        app.link.acquisition.RunAcquisition();
    }
    void requestAt(long long atMs, const std::string& name, const std::string& payload, int mid = 0,
                   bool retain = false) {
        loop.schedule(atMs, [=, this] {
            client.deliver(WriteRequestTopic({"visor", "L1"}, name), payload, mid, retain);
        });
    }
    std::vector<json> answersOf(const std::string& name) const {
        std::vector<json> out;
        for (const auto& s : client.sent)
            if (s.topic == WriteResultTopic({"visor", "L1"}, name)) {
                EXPECT_FALSE(s.retain);
                out.push_back(json::parse(s.payload));
            }
        return out;
    }
    std::vector<std::string> brokerLines() const {
        std::vector<std::string> out;
        for (const auto& line : app.link.errorLog.controls.List1)
            if (line.find("escritura de") != std::string::npos) out.push_back(line);
        return out;
    }

    FakeBrokerClient client;
    Publisher publisher{client, loop, app.link.errorLog};
    BrokerWrites writes{publisher, app.link.acquisition, app.link.frames, app.settings, app.files.equNames,
                        loop,      app.link.errorLog};
};

TEST_F(BrokerWritesTest, AnAllowedWordIsWrittenAloneInItsBlockAndReadBack) {
    ASSERT_EQ(client.connections.size(), 1u);
    EXPECT_EQ(client.connections[0].subscriptions, std::vector<std::string>{"visor/L1/equ/+/set"});
    requestAt(500, "CONSIGNA", R"({"value":1234,"id":"r1"})");
    runUntil(4000);

    const auto writesSent = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writesSent.size(), 1u);
    const std::vector<std::uint8_t>& frame = writesSent[0].bytes;
    EXPECT_EQ(frame[0], 1);  // the controller
    EXPECT_EQ(frame[2], 2);  // the block
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const int expected = k == 5 ? (1234 & 0xFF) : k == 6 ? (1234 >> 8) : 0x20 + k;
        EXPECT_EQ(frame[3 + k], expected);
    }
    // The block was read just before the write, and once more after it.
    const auto& sent = port.sent;
    std::size_t at = 0;
    while (sent[at].bytes != frame) ++at;
    ASSERT_GT(at, 0u);
    EXPECT_EQ(sent[at - 1].bytes[1], CMD_READ_BLOCK);
    EXPECT_EQ(sent[at - 1].bytes[2], 2);
    ASSERT_LT(at + 1, sent.size());
    EXPECT_EQ(sent[at + 1].bytes[1], CMD_READ_BLOCK);
    EXPECT_EQ(sent[at + 1].bytes[2], 2);

    const auto answers = answersOf("CONSIGNA");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], json::parse(R"({"result":"written","value":1234,"readBack":1234,
                                          "controller":1,"address":37,"id":"r1"})"));
    EXPECT_EQ(brokerLines(),
              std::vector<std::string>{"MQTT: escritura de CONSIGNA = 1234 en el controlador 1, "
                                       "dirección 37: escrita, leída 1234"});
    EXPECT_EQ(writes.written(), 1);
    EXPECT_EQ(writes.refused(), 0);
}

TEST_F(BrokerWritesTest, ASignedByteIsWrittenAsTheControllerKeepsIt) {
    requestAt(500, "MODO", "-3");
    runUntil(4000);
    ASSERT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    EXPECT_EQ(controller.blocks[256 + 2][8], 0xFD);
    EXPECT_EQ(controller.blocks[256 + 2][7], 0x27);
    EXPECT_EQ(controller.blocks[256 + 2][9], 0x29);
    const auto answers = answersOf("MODO");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["readBack"], -3);
}

// Each refused request: nothing on the line for it, one answer with its reason, one line of the log.
TEST_F(BrokerWritesTest, RefusedRequestsPutNothingOnTheLine) {
    const struct {
        const char* name;
        const char* payload;
        const char* reason;
    } cases[] = {
        {"OTRO", "5", "el nombre OTRO no se puede escribir desde el broker"},
        {"CONSIGNA", "abc", "no es un número entero"},
        {"CONSIGNA", "12.5", "no es un número entero"},
        {"CONSIGNA", " ", "no es un número entero"},
        {"CONSIGNA", R"({"valor":3})", "no es un número entero"},
        {"CONSIGNA", "true", "no es un número entero"},
        {"CONSIGNA", "1501", "el valor 1501 está fuera del rango permitido (0 a 1500)"},
        {"CONSIGNA", "-1", "fuera del rango"},
        {"MODO", "11", "fuera del rango permitido (-10 a 10)"},
        {"CONSIGNA", "99999999999999999999999", "no es un número entero"},
    };
    long long at = 300;
    for (const auto& c : cases) requestAt(at += 100, c.name, c.payload);
    runUntil(at + 1000);
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());
    std::vector<json> answers;
    for (const char* name : {"OTRO", "CONSIGNA", "MODO"})
        for (const json& a : answersOf(name)) answers.push_back(a);
    ASSERT_EQ(answers.size(), std::size(cases));
    std::size_t i = 0;
    for (const char* name : {"OTRO", "CONSIGNA", "MODO"})
        for (const auto& c : cases) {
            if (std::string(c.name) != name) continue;
            SCOPED_TRACE(std::string(c.name) + " " + c.payload);
            EXPECT_EQ(answers[i]["result"], "refused");
            EXPECT_NE(answers[i]["reason"].get<std::string>().find(c.reason), std::string::npos)
                << answers[i]["reason"];
            ++i;
        }
    EXPECT_EQ(brokerLines().size(), std::size(cases));
    EXPECT_EQ(writes.refused(), static_cast<long long>(std::size(cases)));
    // Block 2 was only ever read.
    EXPECT_EQ(controller.blocks[256 + 2][5], 0x25);
}

TEST_F(BrokerWritesTest, APanelEditingTheBlockKeepsItsEdit) {
    loop.schedule(200, [this] { app.mainForm.editing.ToggleEdit(2); });  // panel 3: block 2
    requestAt(500, "CONSIGNA", "7");
    runUntil(3000);
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());
    const auto answers = answersOf("CONSIGNA");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["reason"], "el panel 3 está editando ese bloque");
}

TEST_F(BrokerWritesTest, AClosedPortOrAStoppedLoopRefusesAtOnce) {
    client.deliver(WriteRequestTopic({"visor", "L1"}, "CONSIGNA"), "7");  // the loop is not running
    port.close();
    client.deliver(WriteRequestTopic({"visor", "L1"}, "MODO"), "1");
    EXPECT_TRUE(port.sent.empty());
    ASSERT_EQ(answersOf("CONSIGNA").size(), 1u);
    EXPECT_EQ(answersOf("CONSIGNA")[0]["reason"], "la lectura no está en marcha");
    ASSERT_EQ(answersOf("MODO").size(), 1u);
    EXPECT_EQ(answersOf("MODO")[0]["reason"], "el puerto está cerrado");
    EXPECT_FALSE(writes.hasWork());
}

TEST_F(BrokerWritesTest, ARepeatedDeliveryWritesOnceAndIsAnsweredOnce) {
    requestAt(500, "CONSIGNA", "100", 17);
    requestAt(520, "CONSIGNA", "100", 17);  // the broker's redelivery
    requestAt(2000, "MODO", R"({"value":2,"id":"x"})", 30);
    requestAt(4000, "MODO", R"({"value":2,"id":"x"})", 31);  // the sender's own retry
    runUntil(6000);
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 2u);
    EXPECT_EQ(answersOf("CONSIGNA").size(), 1u);
    EXPECT_EQ(answersOf("MODO").size(), 1u);
    EXPECT_EQ(writes.written(), 2);
}

TEST_F(BrokerWritesTest, ANameTakesOneRequestASecond) {
    requestAt(500, "CONSIGNA", R"({"value":1,"id":"a"})");
    requestAt(900, "CONSIGNA", R"({"value":2,"id":"b"})");   // refused
    requestAt(950, "MODO", "3");                             // another name: its own limit
    requestAt(1600, "CONSIGNA", R"({"value":4,"id":"c"})");  // a second after the first
    runUntil(5000);
    std::map<std::string, json> byId;
    for (const json& a : answersOf("CONSIGNA")) byId[a["id"]] = a;
    ASSERT_EQ(byId.size(), 3u);
    EXPECT_EQ(byId["a"]["result"], "written");
    EXPECT_EQ(byId["b"]["result"], "refused");
    EXPECT_EQ(byId["b"]["reason"], "demasiadas peticiones: CONSIGNA admite una cada 1 s");
    EXPECT_EQ(byId["c"]["result"], "written");
    EXPECT_EQ(byId["c"]["readBack"], 4);
    EXPECT_EQ(answersOf("MODO").at(0)["result"], "written");
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 3u);
}

TEST_F(BrokerWritesTest, ARetainedRequestLeftOnTheBrokerIsNotActedOn) {
    requestAt(500, "CONSIGNA", "9", 0, true);
    requestAt(600, "CONSIGNA", "");  // the sender clears it: no request, no answer
    runUntil(2000);
    EXPECT_TRUE(sentWith(CMD_WRITE_BLOCK).empty());
    ASSERT_EQ(answersOf("CONSIGNA").size(), 1u);
    EXPECT_NE(answersOf("CONSIGNA")[0]["reason"].get<std::string>().find("retenida"), std::string::npos);
}

TEST_F(BrokerWritesTest, AControllerThatDoesNotConfirmIsAnsweredAsFailed) {
    controller.confirmWrites = false;
    requestAt(500, "CONSIGNA", "8");
    runUntil(4000);
    EXPECT_EQ(sentWith(CMD_WRITE_BLOCK).size(), 1u);
    const auto answers = answersOf("CONSIGNA");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], "failed");
    EXPECT_EQ(answers[0]["reason"],
              "el controlador no confirmó la escritura en el controlador 1, dirección 37");
}

TEST_F(BrokerWritesTest, TheWindowSaysWhetherWritesAreAllowedAndCountsThem) {
    PublishForm form(publisher, desktop, directory + "/visor-mqtt.json", "host", std::nullopt);
    form.RefreshState();
    EXPECT_EQ(form.controls.lbEscrituras.caption, "Escrituras desde el broker: no permitidas.");
    form.showWrites(&writes);
    requestAt(500, "CONSIGNA", "10");
    requestAt(600, "OTRO", "1");
    runUntil(3000);
    form.RefreshState();
    EXPECT_EQ(form.controls.lbEscrituras.caption,
              "Escrituras desde el broker permitidas (2 nombres): escritas 1, rechazadas 1.");
    publisher.Stop();
    form.RefreshState();
    EXPECT_EQ(form.controls.lbEscrituras.caption, "Escrituras desde el broker: no permitidas.");
}

// A word of the word region, named by its word number as the panel's column "Dir" shows it there:
// only its two bytes change, and of the second only the 6 bits the word holds.
TEST_F(BrokerWritesTest, AWordOfTheWordRegionIsWrittenAloneAndReadBack) {
    app.files.equNames[520] = "TEMP";  // word 520: bytes 592 and 593, block 37
    app.files.equNames[100] = "SOLO";  // a byte address, no word number
    PublishOptions options = publisher.options();
    options.writable.push_back({"TEMP", 1, WritableType::RegionWord, false, 0, 16383});
    options.writable.push_back({"SOLO", 1, WritableType::RegionWord, false, 0, 16383});
    publisher.Start(options);
    client.accept();
    for (int k = 0; k < 16; ++k) controller.blocks[256 + 37][k] = static_cast<std::uint8_t>(0xC0 | k);
    requestAt(500, "TEMP", R"({"value":1000,"id":"w"})");
    requestAt(600, "SOLO", "1");
    requestAt(700, "TEMP", "16384");
    runUntil(4000);

    const auto writesSent = sentWith(CMD_WRITE_BLOCK);
    ASSERT_EQ(writesSent.size(), 1u);
    const std::vector<std::uint8_t>& frame = writesSent[0].bytes;
    EXPECT_EQ(frame[2], 37);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const int expected = k == 0 ? (1000 & 0xFF) : k == 1 ? (0xC0 | (1000 >> 8)) : (0xC0 | k);
        EXPECT_EQ(frame[3 + k], expected);
    }
    // The request out of range is answered at once, the written one once it had its turn.
    const auto answers = answersOf("TEMP");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[0]["reason"].get<std::string>().find("(0 a 16383)"), std::string::npos);
    EXPECT_EQ(answers[1], json::parse(R"({"result":"written","value":1000,"readBack":1000,"controller":1,
                                          "address":592,"word":520,"id":"w"})"));
    ASSERT_EQ(answersOf("SOLO").size(), 1u);
    EXPECT_EQ(answersOf("SOLO")[0]["reason"],
              "el nombre SOLO no está en la tabla EQU cargada entre las palabras 512 a 575");
    EXPECT_EQ(brokerLines().back(),
              "MQTT: escritura de TEMP = 1000 en el controlador 1, palabra 520 (dirección 592): escrita, "
              "leída 1000");
}

TEST(BrokerWritesOff, NothingWritableSubscribesToNothing) {
    FakeEventLoop loop;
    FakeBrokerClient client;
    CommErrorLog log;
    Publisher publisher(client, loop, log);
    PublishOptions options;
    options.address = {"broker", 1883, false};
    options.station = "L1";
    publisher.Start(options);
    ASSERT_EQ(client.connections.size(), 1u);
    EXPECT_TRUE(client.connections[0].subscriptions.empty());
}

}  // namespace
}  // namespace visor::test
