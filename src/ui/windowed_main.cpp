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
#include "history/history_form.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/stop_signals.h"
#include "platform/qt/view_refresh.h"
#include "publish/panel_publishing.h"
#include "publish/publish_form.h"
#include "publish/publish_settings_file.h"
#include "ui/display_at_start.h"
#include "ui/history_window.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"
#include "ui/program_windows.h"
#include "ui/publish_window.h"

// The executable has answered --help already.
extern "C" Q_DECL_EXPORT int visor_windowed_main(int argc, char** argv) {
    visor::ChooseEventDispatcher();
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

    // Publishing to a broker (publish/): the choices of visor-mqtt.json beside visor.ini with the
    // command line's on top; it starts when they name a broker.
    std::optional<std::string> environmentPassword;
    if (qEnvironmentVariableIsSet("VISOR_BROKER_PASSWORD"))
        environmentPassword = qEnvironmentVariable("VISOR_BROKER_PASSWORD").toStdString();
    // Two gateways of one machine differ by their line.
    const std::string defaultStation =
        visor::DefaultStation(QSysInfo::machineHostName().toStdString(),
                              visor::QtSerialPort::DeviceForPort(app.link.frames.settings.comPort));
    visor::StartingPublishing publishing;
    std::string publishError;
    if (!visor::PublishingAtStart(visor::PublishSettingsPath(app.settingsPath()), line.broker, defaultStation,
                                  environmentPassword, publishing, publishError)) {
        std::fprintf(stderr, "visor: %s\n", publishError.c_str());
        return 2;
    }
    for (const std::string& warning : publishing.warnings)
        std::fprintf(stderr, "visor: %s\n", warning.c_str());

    // The windows the application shows by itself.
    visor::ProgramWindows windows(app, views);

    // The broker client's thread reports through the Qt event queue, handled between other events.
    visor::MosquittoClient brokerClient([](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    });
    visor::Publisher publisher(brokerClient, events, app.link.errorLog);
    visor::PanelPublishing panelPublishing(app.mainForm.view.panelRead, publisher);
    if (publishing.options) publisher.Start(*publishing.options);
    visor::PublishForm publishForm(publisher, desktop, visor::PublishSettingsPath(app.settingsPath()),
                                   defaultStation, environmentPassword);
    publishForm.setSettings(publishing.settings);
    // A window of its own that minimises and comes back with the main window (ui/window_group.h).
    visor::PublishWindow publishView(publishForm, views);
    windows.group.add(publishView);
    app.onShowPublishing = [&publishForm] { publishForm.Show(); };

    // Recordings opened again (history/), its choices in visor-history.ini beside visor.ini.
    const std::string settingsFolder =
        app.settingsPath().substr(0, app.settingsPath().find_last_of("/\\") + 1);
    visor::HistoryForm history(events, desktop, settingsFolder + visor::HISTORY_SETTINGS_FILE_NAME);
    visor::HistoryWindow historyView(history, views);
    windows.group.add(historyView);
    app.onOpenHistory = [&app, &history] {
        history.setRecordingFolder(app.record.form.loadSettings().folder);
        history.AbrirRegistro();
    };
    // From the recording's window: the file it wrote last, or the dialog before it wrote any.
    app.record.form.onShowHistory = [&app, &history](const std::string& path) {
        history.setRecordingFolder(app.record.form.loadSettings().folder);
        if (path.empty()) {
            history.AbrirRegistro();
        } else {
            history.Open({path});
        }
    };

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
