// Visor: builds the platform pieces, the application object over them, and its windows, then runs
// the Qt event loop. Every window mirrors the application's state through the shared ViewRefresh.
#include <QApplication>

#include "app/visor_app.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "ui/com_plc_window.h"
#include "ui/comm_error_log_window.h"
#include "ui/graph_settings_window.h"
#include "ui/graph_window.h"
#include "ui/main_window.h"
#include "ui/message_window_view.h"
#include "ui/program_fonts.h"

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    // Before any window is built: every window asks for these faces by name.
    visor::RegisterProgramFonts();
    visor::ViewRefresh views;
    visor::QtEventLoop events(views);
    visor::QtSerialPort port;
    visor::QtDesktop desktop(views);
    visor::VisorApp app(port, events, desktop, QCoreApplication::applicationDirPath().toStdString());

    // The windows the application shows by itself; each stays hidden until its state says so. The
    // main window first: windows come up in this order, so an error log that the start-up
    // brought up stays in front of it.
    visor::MainWindow window(app.monitor, views);
    visor::ComPlcWindow comPlc(app.link.port, views);
    visor::CommErrorLogWindow errorLog(app.link.errorLog, views);
    visor::MessageWindowView message(app.graphs.message, views);
    visor::GraphWindow graph(app.graphs.trend, views);
    visor::GraphSettingsWindow graphSettings(app.graphs.graphSettings, app.graphs.trend, views);

    app.Start();
    views.refreshAll();
    return qtApp.exec();
}
