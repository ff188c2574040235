// Visor: builds the platform pieces, the application object over them, and its windows, then runs
// the Qt event loop. Every window mirrors the application's state through the shared ViewRefresh.
#include <QApplication>

#include "app/visor_app.h"
#include "ui/com_plc_window.h"
#include "ui/comm_error_log_window.h"
#include "ui/main_window.h"
#include "ui/message_window_view.h"
#include "ui/qt_desktop.h"
#include "ui/qt_event_loop.h"
#include "ui/qt_serial_port.h"
#include "ui/view_refresh.h"

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    visor::ViewRefresh views;
    visor::QtEventLoop events(views);
    visor::QtSerialPort port;
    visor::QtDesktop desktop(views);
    visor::VisorApp app(port, events, desktop, QCoreApplication::applicationDirPath().toStdString());

    // The windows the application shows by itself; each stays hidden until its state says so.
    visor::ComPlcWindow comPlc(app.port, views);
    visor::CommErrorLogWindow errorLog(app.errorLog, views);
    visor::MessageWindowView message(app.message, views);
    visor::MainWindow window(app, views);

    app.Start();
    // The main window first, so that an error log the start-up brought up stays in front of it.
    window.show();
    views.refreshAll();
    return qtApp.exec();
}
