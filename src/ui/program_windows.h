// Every window of the program over the application's state, in the one order the program and
// the benchmark build them: the main window first, since windows come up in this order and an
// error log that the start-up brought up must stay in front of it. Each stays hidden until its
// state says so. The main window owns the others, as a desktop's tool windows are owned: they
// stay above it, minimise with it and stand where the core places them on the screen.
#pragma once

#include <QMenuBar>

#include "app/visor_app.h"
#include "platform/qt/view_refresh.h"
#include "ui/auto_search_window.h"
#include "ui/com_plc_window.h"
#include "ui/comm_error_log_window.h"
#include "ui/graph_settings_window.h"
#include "ui/graph_window.h"
#include "ui/large_display_window.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "ui/message_window.h"
#include "ui/peripheral_window.h"
#include "ui/record_window.h"
#include "ui/traffic_monitor_window.h"

namespace visor {

struct ProgramWindows {
    ProgramWindows(VisorApp& app, ViewRefresh& views)
        : main(app.mainForm, views),
          comPlc(app.link.port, views, &main),
          errorLog(app.link.errorLog, views, &main),
          message(app.graphs.message, views, &main),
          frmNG(app.graphs.displays[0], QStringLiteral("frmNG"), views, &main),
          frmNG2(app.graphs.displays[1], QStringLiteral("frmNG2"), views, &main),
          frmNG3(app.graphs.displays[2], QStringLiteral("frmNG3"), views, &main),
          autoSearch(app.link.search, views, &main),
          traffic(app.link.traffic, views, &main),
          memory(app.files.memory, views, &main),
          peripheral(app.files.peripheralForm, views, &main),
          graph(app.graphs.trend, views, &main),
          graphSettings(app.graphs.graphSettings, app.graphs.trend, views, &main),
          record(app.record.form, views, &main) {
        // The recording's sign at the free right end of the menu bar.
        main.menuBar()->setCornerWidget(new RecordSignLabel(app.record.form, views, &main));
    }

    MainWindow main;
    ComPlcWindow comPlc;
    CommErrorLogWindow errorLog;
    MessageWindow message;
    LargeDisplayWindow frmNG, frmNG2, frmNG3;
    AutoSearchWindow autoSearch;
    TrafficMonitorWindow traffic;
    MemoryWindow memory;
    PeripheralWindow peripheral;
    GraphWindow graph;
    GraphSettingsWindow graphSettings;
    RecordWindow record;
};

}  // namespace visor
