// Visor: builds the platform pieces, the application object over them, and its windows, then runs
// the Qt event loop. Every window mirrors the application's state through the shared ViewRefresh.
#include <QApplication>
#include <QMenuBar>
#include <QStandardPaths>
#include <QSysInfo>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/visor_app.h"
#include "files/settings_location.h"
#include "platform/mqtt/mosquitto_client.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "publish/panel_publishing.h"
#include "publish/publish_settings.h"
#include "ui/auto_search_window.h"
#include "ui/com_plc_window.h"
#include "ui/comm_error_log_window.h"
#include "ui/graph_settings_window.h"
#include "ui/graph_window.h"
#include "ui/large_display_window.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "ui/message_window_view.h"
#include "ui/peripheral_window.h"
#include "ui/program_fonts.h"
#include "ui/program_language.h"
#include "ui/record_window.h"
#include "ui/traffic_monitor_window.h"

int main(int argc, char** argv) {
    // Help needs no display: answered before the toolkit starts.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(visor::COMMAND_LINE_HELP, stdout);
            return 0;
        }
    visor::ChooseEventDispatcher();
    visor::UseSpanishDatesFromStart();
    QApplication qtApp(argc, argv);
    // The toolkit has taken its own options out of argv.
    const visor::CommandLine line = visor::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help || !line.error.empty()) {
        if (!line.error.empty()) std::fprintf(stderr, "visor: %s\n", line.error.c_str());
        std::fputs(visor::COMMAND_LINE_HELP, line.error.empty() ? stdout : stderr);
        return line.error.empty() ? 0 : 2;
    }
    // Publishing to a broker, when one is named: its options are checked before anything starts.
    visor::PublishSettings publishSettings;
    visor::PublishOptions publishOptions;
    std::string publishError;
    bool publishing = visor::ApplyBrokerOptions(line.broker, publishSettings, publishError);
    if (publishing && !publishSettings.broker.empty()) {
        std::optional<std::string> environmentPassword;
        if (qEnvironmentVariableIsSet("VISOR_BROKER_PASSWORD"))
            environmentPassword = qEnvironmentVariable("VISOR_BROKER_PASSWORD").toStdString();
        publishing = visor::MakePublishOptions(publishSettings, QSysInfo::machineHostName().toStdString(),
                                               environmentPassword, publishOptions, publishError);
    }
    if (!publishError.empty()) {
        std::fprintf(stderr, "visor: %s\n", publishError.c_str());
        return 2;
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
    // in a system folder; elsewhere beside the executable when it is there or the folder can be
    // written (see files/settings_location.h).
    const std::string programDirectory = QCoreApplication::applicationDirPath().toStdString();
    const std::string configDirectory =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    visor::VisorApp app(
        port, events, desktop, programDirectory,
        visor::SettingsFilePath(programDirectory, configDirectory.empty() ? "" : configDirectory + "/visor"));

    // The windows the application shows by itself; each stays hidden until its state says so. The
    // main window first: windows come up in this order, so an error log that the start-up
    // brought up stays in front of it.
    visor::MainWindow window(app.monitor, views);
    visor::ComPlcWindow comPlc(app.link.port, views);
    visor::CommErrorLogWindow errorLog(app.link.errorLog, views);
    visor::MessageWindowView message(app.graphs.message, views);
    visor::LargeDisplayWindow frmNG(app.graphs.displays[0], QStringLiteral("frmNG"), views);
    visor::LargeDisplayWindow frmNG2(app.graphs.displays[1], QStringLiteral("frmNG2"), views);
    visor::LargeDisplayWindow frmNG3(app.graphs.displays[2], QStringLiteral("frmNG3"), views);
    visor::AutoSearchWindow autoSearch(app.link.search, views);
    visor::TrafficMonitorWindow traffic(app.link.traffic, views);
    visor::MemoryWindow memory(app.files.memory, views);
    visor::PeripheralStatusWindow peripheral(app.files.peripheralWindow, views);
    visor::GraphWindow graph(app.graphs.trend, views);
    visor::GraphSettingsWindow graphSettings(app.graphs.graphSettings, app.graphs.trend, views);
    visor::RecordWindowView record(app.record.window, views);
    // The recording's sign at the free right end of the menu bar.
    window.menuBar()->setCornerWidget(new visor::RecordSignLabel(app.record.window, views, &window));

    // The broker client's thread reports through the Qt event queue, handled between other events.
    visor::MosquittoClient brokerClient([](std::function<void()> report) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(report), Qt::QueuedConnection);
    });
    visor::Publisher publisher(brokerClient, events, app.link.errorLog);
    visor::PanelPublishing panelPublishing(app, publisher, events);
    if (!publishSettings.broker.empty()) publisher.Start(publishOptions);

    app.Start();
    views.refreshAll();
    return qtApp.exec();
}
