// The publishing's choices: its settings file read back with the JSON library, the command line
// on top of it, the password from its file or the environment, and the window "Publicación MQTT"
// that checks, keeps and applies them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "fake_broker_client.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "publish/publish_form.h"
#include "publish/publish_settings_file.h"
#include "temp_dir.h"

namespace visor::test {
namespace {

class PublishSettingsTest : public ::testing::Test {
protected:
    PublishSettingsTest() : directory(MakeTempDirectory("visor-publish-")) {}
    ~PublishSettingsTest() override { std::filesystem::remove_all(directory); }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = directory + "/" + name;
        std::ofstream(NativePath(path), std::ios::binary) << text;
        return path;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(NativePath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string directory;
};

TEST_F(PublishSettingsTest, TheFileIsJsonWithEveryChoiceAndNoPassword) {
    PublishSettings s;
    s.broker = "mqtts://broker:8883";
    s.station = "línea \"1\"";
    s.user = "linea1";
    s.passwordFile = "/etc/visor/linea1.pw";
    s.caFile = "ca.pem";
    s.qos = 0;
    s.queueLimit = 500;
    const std::string text = EncodePublishSettings(s);
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["broker"], "mqtts://broker:8883");
    EXPECT_EQ(j["station"], "línea \"1\"");
    EXPECT_EQ(j["passwordFile"], "/etc/visor/linea1.pw");
    EXPECT_EQ(j["qos"], 0);
    EXPECT_EQ(j["queueLimit"], 500);
    EXPECT_FALSE(j.contains("password"));
    PublishSettings back;
    std::string error;
    ASSERT_TRUE(DecodePublishSettings(text, back, error)) << error;
    EXPECT_EQ(back.station, s.station);
    EXPECT_EQ(back.caFile, "ca.pem");
    EXPECT_EQ(back.qos, 0);
    EXPECT_EQ(back.queueLimit, 500);
}

TEST_F(PublishSettingsTest, MissingMembersKeepTheirDefaultsAndWrongOnesAreRefused) {
    const struct {
        const char* text;
        bool ok;
        const char* error;
    } cases[] = {
        {"{}", true, ""},
        {"{\"broker\":\"mqtt://b\"}", true, ""},
        {"{\"broker\":null}", true, ""},
        {"{\"unknown\":3}", true, ""},
        {"", false, "no es un objeto JSON"},
        {"[1,2]", false, "no es un objeto JSON"},
        {"{\"broker\":", false, "no es un objeto JSON"},
        {"{\"broker\":5}", false, "el valor de \"broker\" no es válido"},
        {"{\"qos\":\"1\"}", false, "el valor de \"qos\" no es válido"},
        {"{\"qos\":2}", false, "el valor de \"qos\" debe ser 0 o 1"},
        {"{\"queueLimit\":0}", false, "el valor de \"queueLimit\" debe ser mayor que 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PublishSettings s;
        s.broker = "kept";
        std::string error;
        EXPECT_EQ(DecodePublishSettings(c.text, s, error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            EXPECT_EQ(s.qos, 1);
            EXPECT_EQ(s.queueLimit, PUBLISH_DEFAULT_QUEUE_LIMIT);
        } else {
            EXPECT_EQ(s.broker, "kept");
        }
    }
}

TEST_F(PublishSettingsTest, BesideVisorIni) {
    EXPECT_EQ(PublishSettingsPath("/opt/visor/visor.ini"), "/opt/visor/visor-mqtt.json");
    EXPECT_EQ(PublishSettingsPath("C:\\Visor\\visor.ini"), "C:\\Visor\\visor-mqtt.json");
    EXPECT_EQ(PublishSettingsPath("visor.ini"), "visor-mqtt.json");
}

TEST_F(PublishSettingsTest, TheCommandLineGoesOverTheFileAndThePasswordComesFromItsFile) {
    const std::string file =
        write("visor-mqtt.json", "{\"broker\":\"mqtt://from-file\",\"station\":\"L1\",\"qos\":0}");
    const std::string passwordFile = write("pw", "s3creta\r\nsecond line\n");
    StartingPublishing s;
    std::string error;
    ASSERT_TRUE(PublishingAtStart(
        file,
        {{"broker", "mqtt://from-line:1884"}, {"broker-user", "gw"}, {"broker-password-file", passwordFile}},
        "host", std::string("from-environment"), s, error))
        << error;
    EXPECT_TRUE(s.warning.empty());
    ASSERT_TRUE(s.options);
    EXPECT_EQ(s.options->address.host, "from-line");
    EXPECT_EQ(s.options->address.port, 1884);
    EXPECT_EQ(s.options->station, "L1");
    EXPECT_EQ(s.options->qos, 0);
    EXPECT_EQ(s.options->password, "s3creta");  // the file's first line, before the environment's

    // Without a password file, the environment's; without a station, the machine's name.
    StartingPublishing e;
    ASSERT_TRUE(PublishingAtStart(directory + "/none.json", {{"broker", "mqtt://b"}, {"broker-user", "gw"}},
                                  "host", std::string("from-environment"), e, error));
    EXPECT_EQ(e.options->password, "from-environment");
    EXPECT_EQ(e.options->station, "host");
    // No broker, nothing to start.
    StartingPublishing none;
    ASSERT_TRUE(PublishingAtStart(directory + "/none.json", {}, "host", {}, none, error));
    EXPECT_FALSE(none.options);
}

TEST_F(PublishSettingsTest, WrongChoicesAreRefusedWithTheirCause) {
    const struct {
        std::map<std::string, std::string> given;
        const char* error;
    } cases[] = {
        {{{"broker", "tcp://b"}}, "la dirección del broker debe empezar por mqtt:// o mqtts://: tcp://b"},
        {{{"broker", "mqtt://b"}, {"broker-password-file", "/nonexistent/pw"}, {"broker-user", "u"}},
         "no se puede leer el archivo de la contraseña del broker: /nonexistent/pw"},
        {{{"broker", "mqtt://b"}, {"broker-ca", "ca.pem"}},
         "los certificados necesitan una dirección mqtts://"},
        {{{"broker", "mqtts://b"}, {"broker-cert", "c.pem"}},
         "el certificado de cliente necesita su clave, y la clave su certificado (--broker-cert y "
         "--broker-key)"},
        {{{"broker", "mqtt://b"}, {"broker-qos", "2"}}, "--broker-qos debe ser 0 o 1: 2"},
        {{{"broker", "mqtt://b"}, {"broker-queue", "0"}},
         "--broker-queue debe ser un número de mensajes mayor que 0: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        StartingPublishing s;
        std::string error;
        EXPECT_FALSE(PublishingAtStart(directory + "/none.json", c.given, "host", {}, s, error));
        EXPECT_EQ(error, c.error);
    }
    // A password needs a user.
    StartingPublishing s;
    std::string error;
    EXPECT_FALSE(PublishingAtStart(directory + "/none.json", {{"broker", "mqtt://b"}}, "host",
                                   std::string("pw"), s, error));
    EXPECT_EQ(error, "una contraseña para el broker necesita un usuario (--broker-user)");
}

TEST_F(PublishSettingsTest, ADamagedFileIsSaidAndKeptAndTheDefaultsApply) {
    const std::string file = write("visor-mqtt.json", "{\"broker\":");
    StartingPublishing s;
    std::string error;
    ASSERT_TRUE(PublishingAtStart(file, {}, "host", {}, s, error));
    EXPECT_EQ(s.warning, file + ": no es un objeto JSON");
    EXPECT_FALSE(s.options);
    EXPECT_EQ(read(file), "{\"broker\":");
}

class PublishWindowTest : public PublishSettingsTest {
protected:
    FakeEventLoop loop;
    FakeBrokerClient client;
    CommErrorLog log;
    FakeDesktop desktop;
    Publisher publisher{client, loop, log};
    std::string path = directory + "/visor-mqtt.json";
    PublishForm window{publisher, desktop, path, "host", std::nullopt};
};

TEST_F(PublishWindowTest, ApplyKeepsTheChoicesAndConnectsWithThem) {
    PublishSettings s;
    s.queueLimit = 77;
    window.setSettings(s);
    window.Show();
    EXPECT_TRUE(window.controls.window.visible);
    EXPECT_EQ(window.controls.caption, "Publicación MQTT");
    EXPECT_EQ(window.controls.lbEstado.caption, "Sin publicar.");
    window.controls.txtBroker.text = "mqtt://broker:1884";
    window.controls.txtEstacion.text = "L2";
    window.controls.chkQos1.checked = false;
    window.Aplicar();
    ASSERT_EQ(client.connections.size(), 1u);
    EXPECT_EQ(client.connections[0].host, "broker");
    EXPECT_EQ(client.connections[0].willTopic, "visor/L2/status");
    EXPECT_EQ(publisher.options().qos, 0);
    EXPECT_EQ(publisher.options().queueLimit, 77);  // what the window does not show stays
    const auto j = nlohmann::json::parse(read(path));
    EXPECT_EQ(j["broker"], "mqtt://broker:1884");
    EXPECT_EQ(j["station"], "L2");
    EXPECT_EQ(j["qos"], 0);
    EXPECT_EQ(window.controls.lbEstado.caption,
              "Conectando con broker:1884... Entregados: 0, en cola: 0, descartados: 0.");
    client.accept();
    window.RefreshState();
    EXPECT_EQ(window.controls.lbEstado.caption,
              "Conectado con broker:1884. Entregados: 0, en cola: 0, descartados: 0.");

    // An empty broker stops the publishing.
    window.controls.txtBroker.text = "";
    window.Aplicar();
    EXPECT_EQ(publisher.state(), PublishState::Stopped);
    EXPECT_EQ(window.controls.lbEstado.caption, "Sin publicar.");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PublishWindowTest, AWrongChoiceIsSaidAndNothingChanges) {
    window.controls.txtBroker.text = "broker:1883";
    window.Aplicar();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "la dirección del broker debe empezar por mqtt:// o mqtts://: broker:1883");
    EXPECT_EQ(desktop.messages[0].title, "Publicación MQTT");
    EXPECT_TRUE(client.connections.empty());
    EXPECT_FALSE(std::filesystem::exists(NativePath(path)));
}

}  // namespace
}  // namespace visor::test
