// The traffic monitor window over the core's TrafficMonitor: the list of the last exchanges in a
// monospace face, each line in its outcome's colour, the counters per outcome in the same colours,
// and its four buttons. The window can be resized: the list takes the room.
//
// The list is a read-only text view the user can select in and copy from. It appends the lines
// the monitor added since the last refresh and drops those the monitor dropped, and it follows
// the newest line only while its view is at the end, as a terminal does: scrolled back, the lines
// the user reads stay where they are.
#pragma once

#include <QWidget>
#include <array>

#include "link/traffic_monitor.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace visor {

class TrafficMonitorWindow : public WindowBase<QWidget, TrafficMonitorControls> {
    Q_OBJECT
public:
    TrafficMonitorWindow(TrafficMonitor& traffic, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { traffic_.Close(); }
    // Brings the list's text to the monitor's lines.
    void refreshList();

    TrafficMonitor& traffic_;
    QPlainTextEdit* lstTrafico_ = nullptr;
    TrafficListRange listed_;  // the monitor's line numbers the list's text holds
    std::array<QLabel*, TRAFFIC_OUTCOME_COUNT> lbCuenta_{};
    QLabel* lbDescartados_ = nullptr;
    QPushButton* cmdPausa_ = nullptr;
    QPushButton* cmdBorrar_ = nullptr;
    QPushButton* cmdGuardar_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
};

}  // namespace visor
