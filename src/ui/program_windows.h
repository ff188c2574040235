// Every window of the program over the application's state, in the one order the program and
// the benchmark build them: the main window first, since windows come up in this order and an
// error log that the start-up brought up must stay in front of it. Each stays hidden until its
// state says so. The secondary windows are windows of their own that minimise and come back with
// the main window (ui/window_group.h), so the main window can always come to the front; only the
// modal settings dialog and the message notice are owned by it, and stay above it. Each stands
// where the core places it on the screen.
#pragma once

#include <QMenuBar>
#include <initializer_list>

#include "app/visor_app.h"
#include "platform/qt/view_refresh.h"
#include "program/program_sinks.h"
#include "ui/auto_search_window.h"
#include "ui/com_plc_window.h"
#include "ui/comm_error_log_window.h"
#include "ui/graph_settings_window.h"
#include "ui/graph_window.h"
#include "ui/history_window.h"
#include "ui/large_display_window.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "ui/message_window.h"
#include "ui/peripheral_window.h"
#include "ui/publish_window.h"
#include "ui/record_window.h"
#include "ui/traffic_monitor_window.h"
#include "ui/window_group.h"

namespace visor {

struct ProgramWindows {
    ProgramWindows(VisorApp& app, ProgramSinks& sinks, ViewRefresh& views)
        : main(app.mainForm, views),
          comPlc(app.link.port, views, &main),
          errorLog(app.link.errorLog, views),
          message(app.graphs.message, views, &main),
          frmNG(app.graphs.displays[0], QStringLiteral("frmNG"), views),
          frmNG2(app.graphs.displays[1], QStringLiteral("frmNG2"), views),
          frmNG3(app.graphs.displays[2], QStringLiteral("frmNG3"), views),
          autoSearch(app.link.search, views),
          traffic(app.link.traffic, views),
          memory(app.files.memory, views),
          peripheral(app.files.peripheralForm, views),
          graph(app.graphs.trend, views),
          graphSettings(app.graphs.graphSettings, app.graphs.trend, views),
          record(sinks.record.form, views),
          publish(sinks.publish.form, views),
          history(sinks.history, views),
          group(main) {
        // The recording's sign at the free right end of the menu bar.
        main.menuBar()->setCornerWidget(new RecordSignLabel(sinks.record.form, views, &main));
        for (QWidget* w : std::initializer_list<QWidget*>{&errorLog, &frmNG, &frmNG2, &frmNG3, &autoSearch,
                                                          &traffic, &memory, &peripheral, &graph,
                                                          &graphSettings, &record, &publish, &history})
            group.add(*w);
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
    // The sinks' windows, each over its sink's form.
    RecordWindow record;
    PublishWindow publish;
    HistoryWindow history;
    // The windows of their own that minimise and come back with the main window.
    WindowGroup group;
};

}  // namespace visor
