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
    ~PublishSettingsTest() override {
        std::error_code ignored;
        // A file a test made read-only is made writable again first, or Windows keeps it.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(directory, ignored);
    }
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
    s.topicPrefix = "planta1";
    s.discoveryPrefix = "homeassistant";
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
    EXPECT_EQ(back.topicPrefix, "planta1");
    EXPECT_EQ(back.discoveryPrefix, "homeassistant");
    // A file from before the prefix was a choice publishes where it always did.
    ASSERT_TRUE(DecodePublishSettings("{\"broker\":\"mqtt://b\"}", back, error)) << error;
    EXPECT_EQ(back.topicPrefix, "visor");
    // Without discovery the file has no word of it.
    EXPECT_FALSE(nlohmann::json::parse(EncodePublishSettings({})).contains("discoveryPrefix"));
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
        {"{\"qos\":1.0}", false, "el valor de \"qos\" debe ser 0 o 1"},
        // Numbers beyond any integer, and whole numbers that an int would wrap, are refused as they
        // are written, never converted first.
        {"{\"qos\":111E111}", false, "el valor de \"qos\" debe ser 0 o 1"},
        {"{\"qos\":-1}", false, "el valor de \"qos\" debe ser 0 o 1"},
        {"{\"qos\":18446744073709551617}", false, "el valor de \"qos\" debe ser 0 o 1"},
        {"{\"queueLimit\":0}", false,
         "el valor de \"queueLimit\" debe ser un número entero de 1 a 100000000"},
        {"{\"queueLimit\":4294967297}", false,
         "el valor de \"queueLimit\" debe ser un número entero de 1 a 100000000"},
        {"{\"queueLimit\":-4294967295}", false,
         "el valor de \"queueLimit\" debe ser un número entero de 1 a 100000000"},
        {"{\"queueLimit\":true}", false, "el valor de \"queueLimit\" no es válido"},
        {"{\"queueSeconds\":86401}", false,
         "el valor de \"queueSeconds\" debe ser un número entero de segundos de 0 a 86400"},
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
        write("visor-mqtt.json",
              "{\"broker\":\"mqtt://from-file\",\"station\":\"L1\",\"qos\":0,\"topicPrefix\":\"planta1\"}");
    const std::string passwordFile = write("pw", "s3creta\r\nsecond line\n");
    std::filesystem::permissions(passwordFile, std::filesystem::perms::owner_read);
    StartingPublishing s;
    std::string error;
    ASSERT_TRUE(PublishingAtStart(
        file,
        {{"broker", "mqtt://from-line:1884"}, {"broker-user", "gw"}, {"broker-password-file", passwordFile}},
        "host", std::string("from-environment"), s, error))
        << error;
    EXPECT_TRUE(s.warnings.empty());
    ASSERT_TRUE(s.options);
    EXPECT_EQ(s.options->address.host, "from-line");
    EXPECT_EQ(s.options->address.port, 1884);
    EXPECT_EQ(s.options->station, "L1");
    EXPECT_EQ(s.options->qos, 0);
    EXPECT_EQ(s.options->password, "s3creta");  // the file's first line, before the environment's
    EXPECT_EQ(s.options->topicPrefix, "planta1");
    StartingPublishing prefixed;
    ASSERT_TRUE(PublishingAtStart(file, {{"topic-prefix", "planta2"}}, "host", {}, prefixed, error)) << error;
    EXPECT_EQ(StatusTopic(prefixed.options->topics()), "planta2/L1/status");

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

#define QUEUE_ERROR                                                                                      \
    "--broker-queue debe ser un número de mensajes mayor que 0, o un tiempo de lecturas de hasta 24 h " \
    "(90s, 10min, 2h): "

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
        {{{"broker", "mqtt://b"}, {"discovery-prefix", "home assistant"}},
         "el prefijo del descubrimiento de Home Assistant (--discovery-prefix, o \"discoveryPrefix\" en "
         "visor-mqtt.json) solo admite letras sin acentos, cifras, \"-\", \"_\" y \".\": home assistant"},
        {{{"discovery-prefix", "homeassistant"}},
         "--discovery-prefix necesita --broker (o un broker en visor-mqtt.json)"},
        {{{"broker", "mqtt://b"}, {"broker-queue", "0"}}, QUEUE_ERROR "0"},
        {{{"broker", "mqtt://b"}, {"broker-queue", "25h"}}, QUEUE_ERROR "25h"},
        {{{"broker", "mqtt://b"}, {"broker-queue", "10m"}}, QUEUE_ERROR "10m"},
        {{{"broker", "mqtt://b"}, {"broker-queue", "s"}}, QUEUE_ERROR "s"},
        // Options of a publishing that has no broker would do nothing in silence.
        {{{"broker-user", "u"}}, "--broker-user necesita --broker (o un broker en visor-mqtt.json)"},
        {{{"station", "L1"}}, "--station necesita --broker (o un broker en visor-mqtt.json)"},
        // A URL with a user and password: refused, and the password is never repeated.
        {{{"broker", "mqtt://gw:s3creta@b:1883"}},
         "la dirección del broker no lleva usuario ni contraseña: use --broker-user y --broker-password-file "
         "(o "
         "VISOR_BROKER_PASSWORD)"},
        {{{"broker", "tcp://gw:s3creta@b"}},
         "la dirección del broker no lleva usuario ni contraseña: use --broker-user y --broker-password-file "
         "(o "
         "VISOR_BROKER_PASSWORD)"},
        // Files named for TLS are looked at before anything connects.
        {{{"broker", "mqtts://b"}, {"broker-ca", "/nonexistent/ca.pem"}},
         "no se puede leer el archivo de las autoridades (--broker-ca): /nonexistent/ca.pem"},
        {{{"broker", "mqtts://b"},
          {"broker-cert", "/nonexistent/c.pem"},
          {"broker-key", "/nonexistent/k.pem"}},
         "no se puede leer el archivo de el certificado de cliente (--broker-cert): /nonexistent/c.pem"},
        {{{"broker", "mqtt://b"}, {"station", std::string(30000, '#')}},
         "el nombre de la estación es demasiado largo para los temas del broker (30000 bytes)"},
        {{{"broker", "mqtt://b"}, {"topic-prefix", "planta/norte"}},
         "el primer nivel de los temas (--topic-prefix, o \"topicPrefix\" en visor-mqtt.json) solo admite "
         "letras sin acentos, cifras, \"-\", \"_\" y \".\": planta/norte"},
        {{{"broker", "mqtt://b"}, {"topic-prefix", ""}},
         "el primer nivel de los temas (--topic-prefix, o \"topicPrefix\" en visor-mqtt.json) está vacío"},
        {{{"topic-prefix", "planta"}}, "--topic-prefix necesita --broker (o un broker en visor-mqtt.json)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        StartingPublishing s;
        std::string error;
        EXPECT_FALSE(PublishingAtStart(directory + "/none.json", c.given, "host", {}, s, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find("s3creta"), std::string::npos);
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
    EXPECT_EQ(s.warnings, std::vector<std::string>{file + ": no es un objeto JSON"});
    EXPECT_FALSE(s.options);
    EXPECT_EQ(read(file), "{\"broker\":");
}

TEST_F(PublishSettingsTest, TheQueueIsAnumberOfMessagesOrASpanOfReadings) {
    const struct {
        const char* given;
        int limit;
        int seconds;
    } cases[] = {
        {"500", 500, 0},
        {"90s", PUBLISH_LARGEST_QUEUE_LIMIT, 90},
        {"10min", PUBLISH_LARGEST_QUEUE_LIMIT, 600},
        {"24h", PUBLISH_LARGEST_QUEUE_LIMIT, 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        StartingPublishing s;
        std::string error;
        ASSERT_TRUE(PublishingAtStart(directory + "/none.json",
                                      {{"broker", "mqtt://b"}, {"broker-queue", c.given}}, "host", {}, s,
                                      error))
            << error;
        EXPECT_EQ(s.options->queueLimit, c.limit);
        EXPECT_EQ(s.options->queueSeconds, c.seconds);
    }
    // The file keeps both.
    PublishSettings back;
    std::string error;
    ASSERT_TRUE(DecodePublishSettings("{\"queueLimit\":7,\"queueSeconds\":600}", back, error)) << error;
    EXPECT_EQ(back.queueLimit, 7);
    EXPECT_EQ(back.queueSeconds, 600);
    EXPECT_EQ(nlohmann::json::parse(EncodePublishSettings(back))["queueSeconds"], 600);
}

TEST_F(PublishSettingsTest, ReportByExceptionIsKeptInTheFileAndTheCommandLineGoesOverIt) {
    // Without it the file looks as it always did, and every read publishes every name.
    EXPECT_FALSE(nlohmann::json::parse(EncodePublishSettings({})).contains("byException"));
    const struct {
        const char* member;
        bool ok;
        const char* errorOrNothing;
        int everySeconds;
        double deadBand;
        double nivelBand;
    } cases[] = {
        {"null", true, "", 0, 0, 0},
        {"{}", true, "", BY_EXCEPTION_DEFAULT_SECONDS, 0, 0},
        {"{\"everySeconds\":300,\"deadBand\":2,\"deadBands\":{\"NIVEL  \":0.5}}", true, "", 300, 2, 0.5},
        {"{\"everySeconds\":0}", true, "", 0, 0, 0},
        {"true", false, "\"byException\" debe ser un objeto JSON", 0, 0, 0},
        {"{\"everySeconds\":86401}", false,
         "\"byException\": \"everySeconds\" debe ser un número entero de segundos de 0 a 86400", 0, 0, 0},
        {"{\"everySeconds\":1.5}", false,
         "\"byException\": \"everySeconds\" debe ser un número entero de segundos de 0 a 86400", 0, 0, 0},
        {"{\"deadBand\":-1}", false, "\"byException\": \"deadBand\" debe ser un número de 0 a 65535", 0, 0,
         0},
        {"{\"deadBand\":\"5\"}", false, "\"byException\": \"deadBand\" debe ser un número de 0 a 65535", 0, 0,
         0},
        {"{\"deadBands\":[5]}", false,
         "\"byException\": \"deadBands\" debe ser un objeto de hasta 4096 nombres con su banda", 0, 0, 0},
        {"{\"deadBands\":{\"NIVEL\":1e9}}", false,
         "\"byException\": la banda de NIVEL debe ser un número de 0 a 65535", 0, 0, 0},
        {"{\"deadBands\":{\"  \":1}}", false, "\"byException\": \"deadBands\" tiene un nombre vacío", 0, 0,
         0},
        {"{\"deadBands\":{\"NIVEL\":1,\"NIVEL \":2}}", false,
         "\"byException\": el nombre NIVEL está dos veces en \"deadBands\"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        PublishSettings s;
        std::string error;
        ASSERT_EQ(DecodePublishSettings(std::string("{\"byException\":") + c.member + "}", s, error), c.ok);
        EXPECT_EQ(error, c.errorOrNothing);
        if (!c.ok) continue;
        EXPECT_EQ(s.byException.everySeconds, c.everySeconds);
        EXPECT_EQ(s.byException.deadBand, c.deadBand);
        EXPECT_EQ(s.byException.bandOf("NIVEL"), c.nivelBand == 0 ? c.deadBand : c.nivelBand);
        // Written back as it was read.
        PublishSettings back;
        ASSERT_TRUE(DecodePublishSettings(EncodePublishSettings(s), back, error)) << error;
        EXPECT_EQ(back.byException, s.byException);
    }

    const std::string file = write("visor-mqtt.json",
                                   "{\"broker\":\"mqtt://b\",\"byException\":{\"everySeconds\":300,"
                                   "\"deadBands\":{\"NIVEL\":5}}}");
    const struct {
        const char* given;
        bool ok;
        int everySeconds;
    } lines[] = {{nullptr, true, 300}, {"30", true, 30}, {"0", true, 0},
                 {"86401", false, 0},  {"-5", false, 0}, {"1min", false, 0}};
    for (const auto& c : lines) {
        SCOPED_TRACE(c.given ? c.given : "none");
        std::map<std::string, std::string> given;
        if (c.given) given["broker-by-exception"] = c.given;
        StartingPublishing s;
        std::string error;
        ASSERT_EQ(PublishingAtStart(file, given, "host", {}, s, error), c.ok);
        if (!c.ok) {
            EXPECT_EQ(error,
                      std::string("--broker-by-exception debe ser un número de segundos de 0 (apagado) a "
                                  "86400: ") +
                          c.given);
            continue;
        }
        EXPECT_EQ(s.options->byException.everySeconds, c.everySeconds);
        EXPECT_EQ(s.options->byException.bandOf("NIVEL"), 5);  // the file's bands stay
    }
    // Without a broker the option would do nothing.
    StartingPublishing s;
    std::string error;
    EXPECT_FALSE(
        PublishingAtStart(directory + "/none.json", {{"broker-by-exception", "60"}}, "host", {}, s, error));
    EXPECT_EQ(error, "--broker-by-exception necesita --broker (o un broker en visor-mqtt.json)");
}

TEST_F(PublishSettingsTest, ASettingsFileFarTooLargeIsNotReadAndIsSaid) {
    const std::string file =
        write("visor-mqtt.json", "{\"broker\":\"mqtt://b\",\"x\":\"" + std::string(300 * 1024, 'x') + "\"}");
    StartingPublishing s;
    std::string error;
    ASSERT_TRUE(PublishingAtStart(file, {}, "host", {}, s, error));
    EXPECT_EQ(s.warnings,
              std::vector<std::string>{file + ": el archivo es demasiado grande (más de 256 KB); no es "
                                              "un archivo de la publicación"});
    EXPECT_FALSE(s.options);
}

TEST_F(PublishSettingsTest, APasswordFileOthersCanReadIsWarnedOf) {
#if defined(_WIN32)
    GTEST_SKIP() << "who may read a file is a POSIX mode";
#endif
    const std::string passwordFile = write("pw", "s3creta\n");
    const std::map<std::string, std::string> given = {
        {"broker", "mqtt://b"}, {"broker-user", "gw"}, {"broker-password-file", passwordFile}};
    std::string error;
    for (const auto mode : {std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                            std::filesystem::perms::owner_read | std::filesystem::perms::group_read,
                            std::filesystem::perms::owner_read | std::filesystem::perms::others_read}) {
        std::filesystem::permissions(passwordFile, mode);
        StartingPublishing s;
        ASSERT_TRUE(PublishingAtStart(directory + "/none.json", given, "host", {}, s, error)) << error;
        EXPECT_EQ(s.options->password, "s3creta");
        if (mode == (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write))
            EXPECT_TRUE(s.warnings.empty());
        else
            EXPECT_EQ(s.warnings,
                      std::vector<std::string>{"otros usuarios pueden leer el archivo de la contraseña "
                                               "del broker " +
                                               passwordFile + "; protéjalo con chmod 600"});
    }
}

TEST_F(PublishSettingsTest, TheDefaultStationIsTheMachineAndItsLine) {
    EXPECT_EQ(DefaultStation("planta2", "/dev/ttyUSB0"), "planta2-ttyUSB0");
    EXPECT_EQ(DefaultStation("planta2", "/dev/pts/3"), "planta2-pts-3");
    EXPECT_EQ(DefaultStation("planta2", "COM1"), "planta2-COM1");
    EXPECT_EQ(DefaultStation("", "/dev/ttyS0"), "visor-ttyS0");
    EXPECT_EQ(DefaultStation("planta2", ""), "planta2");
    StartingPublishing s;
    std::string error;
    ASSERT_TRUE(PublishingAtStart(directory + "/none.json", {{"broker", "mqtt://b"}},
                                  DefaultStation("planta2", "/dev/ttyUSB1"), {}, s, error));
    EXPECT_EQ(s.options->station, "planta2-ttyUSB1");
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
