// Visor's entry. `visor --headless` reads the controller without windows, on QtCore and Qt Serial
// Port alone; otherwise the program with windows is loaded from its module (ui/windowed_main.h)
// and run. The executable links no display library, so the run without windows needs none.
#include <QCoreApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/visor_app.h"
#include "files/settings_location.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/stop_signals.h"
#include "platform/qt/view_refresh.h"
#include "program/headless.h"
#include "program/program_sinks.h"
#include "ui/windowed_main.h"

#if defined(VISOR_WINDOWED_BUILT_IN)
extern "C" int visor_windowed_main(int argc, char** argv);
#else
#include "platform/loadable_module.h"
#endif

namespace {

bool HasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == wanted) return true;
    return false;
}

int RunWindowed(int argc, char** argv) {
#if defined(VISOR_WINDOWED_BUILT_IN)
    return visor_windowed_main(argc, argv);
#else
    std::string error;
    const auto entry = reinterpret_cast<visor::WindowedMain>(
        visor::FindModuleFunction(visor::WINDOWED_MODULE_FILE, visor::WINDOWED_MAIN_SYMBOL, error));
    if (!entry) {
        std::fprintf(stderr,
                     "visor: no se pueden cargar las ventanas: %s\n(visor --headless lee sin ellas)\n",
                     error.c_str());
        return 1;
    }
    return entry(argc, argv);
#endif
}

int RunHeadless(int argc, char** argv) {
    visor::ChooseEventDispatcher();
    QCoreApplication qtApp(argc, argv);
    const visor::CommandLine line = visor::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "visor: %s\n", line.error.c_str());
        std::fputs(visor::COMMAND_LINE_HELP, stderr);
        return 2;
    }
    for (const auto& [port, device] : line.devices)
        qputenv(("VISOR_COM" + std::to_string(port)).c_str(), QByteArray::fromStdString(device));

    visor::ViewRefresh views;  // no window refreshes anything
    visor::QtEventLoop events(views);
    visor::QtSerialPort port;
    // Standard error is unbuffered: each line is out, whole, as it is written.
    visor::TimedLines lines(events,
                            [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    visor::HeadlessDesktop desktop(lines);
    // The settings file named on the command line, or visor.ini where the windowed program keeps it.
    std::string settingsPath = line.settingsFile;
    const std::string programDirectory = QCoreApplication::applicationDirPath().toStdString();
    if (settingsPath.empty()) {
        const std::string configDirectory =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
        const visor::SettingsLocation location = visor::LocateSettingsFile(
            programDirectory, configDirectory.empty() ? "" : configDirectory + "/visor");
        settingsPath = location.path;
        if (const std::string notice = visor::SettingsLocationNotice(location); !notice.empty())
            lines.Write(notice);
    }
    visor::VisorApp app(port, events, desktop, programDirectory, settingsPath);
    // The broker client's thread reports through the Qt event queue, handled between other events.
    visor::MosquittoClient brokerClient([](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    });
    // Publishing to a broker as the program with windows does: visor-mqtt.json beside the
    // settings file, the command line's choices on top.
    std::optional<std::string> environmentPassword;
    if (qEnvironmentVariableIsSet("VISOR_BROKER_PASSWORD"))
        environmentPassword = qEnvironmentVariable("VISOR_BROKER_PASSWORD").toStdString();
    visor::PublishingSetup publishing;
    std::vector<std::string> warnings;
    std::string publishError;
    if (!visor::PublishingSetupAtStart(app.settingsPath(), line.broker,
                                       QSysInfo::machineHostName().toStdString(),
                                       visor::QtSerialPort::DeviceForPort(app.link.frames.settings.comPort),
                                       environmentPassword, publishing, warnings, publishError)) {
        std::fprintf(stderr, "visor: %s\n", publishError.c_str());
        return 2;
    }
    for (const std::string& warning : warnings) lines.Write(warning);
    // The recording and the publishing, over the application.
    visor::ProgramSinks sinks(app, events, desktop, brokerClient, publishing);
    visor::HeadlessRun run(app, sinks, lines);
    // From here on a signal ends the run cleanly, also one that comes during the preparation:
    // SIGTERM, SIGINT, and SIGHUP when the terminal or session that started it goes away.
    visor::StopSignals stopSignals([&run] { run.Stop(); });
    const std::string error = run.Prepare({line.recordDirectory, line.equFile});
    if (!error.empty()) {
        std::fprintf(stderr, "visor: %s\n", error.c_str());
        return 2;
    }
    // Each controller that stops or starts answering again is one line.
    sinks.publish.publisher.onHealthChange = [&lines](const std::string& text) {
        lines.Write("MQTT: " + text);
    };
    sinks.publish.Start();
    // The loop runs inside this handler, as it runs inside the handler of "Recibir".
    QTimer::singleShot(0, &qtApp, [&run, &sinks] {
        run.Run();
        // The last readings reach the broker before the connection closes, when it takes them soon.
        sinks.publish.publisher.FinishDelivering(3000);
        QCoreApplication::exit(0);
    });
    return qtApp.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Help needs no display: answered before the toolkit starts.
    if (HasArgument(argc, argv, "--help") || HasArgument(argc, argv, "-h")) {
        std::fputs(visor::COMMAND_LINE_HELP, stdout);
        return 0;
    }
    if (HasArgument(argc, argv, "--headless")) return RunHeadless(argc, argv);
    // Said before the windows look for a display.
    const std::string headlessOnly =
        visor::HeadlessOnlyOption(std::vector<std::string>(argv + 1, argv + argc));
    if (!headlessOnly.empty()) {
        std::fprintf(stderr, "visor: %s sólo vale con --headless\n", headlessOnly.c_str());
        return 2;
    }
    return RunWindowed(argc, argv);
}
