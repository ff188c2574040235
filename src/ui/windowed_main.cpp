// The program with windows: builds the platform pieces, the application object over them, and its
// windows, then runs the Qt event loop. Every window mirrors the application's state through the
// shared ViewRefresh. Built as the module that the executable loads (see ui/windowed_main.h).
#include "ui/windowed_main.h"

#include <QApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/visor_app.h"
#include "files/settings_location.h"
#include "forms/at_scope_end.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/stop_signals.h"
#include "platform/qt/view_refresh.h"
#include "program/program_sinks.h"
#include "ui/display_at_start.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"
#include "ui/program_windows.h"

// The executable has answered --help already.
extern "C" Q_DECL_EXPORT int visor_windowed_main(int argc, char** argv) {
    visor::ChooseEventDispatcher();
    visor::ChooseDisplayTransport();
    visor::UseProgramLocaleFromStart();
    visor::DisplayAtStart displayAtStart;  // no display: said in Spanish, not aborted in English
    QApplication qtApp(argc, argv);
    displayAtStart.Started();
    // The toolkit has taken its own options out of argv.
    const visor::CommandLine line = visor::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help || !line.error.empty()) {
        if (!line.error.empty()) std::fprintf(stderr, "visor: %s\n", line.error.c_str());
        std::fputs(visor::COMMAND_LINE_HELP, line.error.empty() ? stdout : stderr);
        return line.error.empty() ? 0 : 2;
    }
    // --comN DEVICE names the device as VISOR_COMn does, for the port and the windows' tool tips
    // alike; through Qt's own setter, which every system has.
    for (const auto& [port, device] : line.devices)
        qputenv(("VISOR_COM" + std::to_string(port)).c_str(), QByteArray::fromStdString(device));
    // Before any window is built: every window asks for these faces by name.
    visor::RegisterProgramFonts();
    visor::InstallSpanishTranslations(qtApp);
    visor::ViewRefresh views;
    visor::QtEventLoop events(views);
    visor::QtSerialPort port;
    visor::QtDesktop desktop(views);
    // visor.ini in the user's configuration folder ($XDG_CONFIG_HOME/visor) for a program installed
    // in a system folder, unless a writable one stands beside it; elsewhere beside the executable
    // when it is there or the folder can be written (see files/settings_location.h).
    const std::string programDirectory = QCoreApplication::applicationDirPath().toStdString();
    const std::string configDirectory =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    const visor::SettingsLocation location = visor::LocateSettingsFile(
        programDirectory, configDirectory.empty() ? "" : configDirectory + "/visor");
    if (const std::string notice = visor::SettingsLocationNotice(location); !notice.empty())
        std::fprintf(stderr, "visor: %s\n", notice.c_str());
    visor::VisorApp app(port, events, desktop, programDirectory, location.path);

    // The broker client's thread reports through the Qt event queue, handled between other events.
    visor::MosquittoClient brokerClient([](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    });
    // Publishing to a broker (publish/): the choices of visor-mqtt.json beside visor.ini with the
    // command line's on top; it starts when they name a broker.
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
    for (const std::string& warning : warnings) std::fprintf(stderr, "visor: %s\n", warning.c_str());

    // The recording, the publishing and the history view, over the application.
    visor::ProgramSinks sinks(app, events, desktop, brokerClient, publishing);
    sinks.publish.Start();
    // The windows the application shows by itself, the sinks' among them.
    visor::ProgramWindows windows(app, sinks, views);

    // Ended by the system, the program ends as "Salir" would, without asking: SIGTERM (a shutdown),
    // SIGHUP (the session is gone), SIGINT (Ctrl+C in its terminal). An edit committed and not
    // sent yet is named on standard error.
    visor::StopSignals stopSignals([&app] { app.EndOnSignal(); });
    // The toolkit ends the process with exit() when the display goes away (the X connection
    // broke); what is registered here still runs then, while everything above is alive.
    static visor::VisorApp* endingApp = nullptr;
    endingApp = &app;
    std::atexit([] {
        if (endingApp) endingApp->LeaveEverythingInOrder();
    });
    const visor::AtScopeEnd appGone([] { endingApp = nullptr; });

    app.Start();
    views.refreshAll();
    return qtApp.exec();
}
