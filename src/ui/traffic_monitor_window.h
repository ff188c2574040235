// The traffic monitor window over the core's TrafficMonitor: the list of the last exchanges in
// a monospace face, the counters per outcome, and its four buttons.
#pragma once

#include <QWidget>
#include <array>

#include "link/traffic_monitor.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace visor {

class TrafficMonitorWindow : public WindowBase<QWidget, TrafficMonitorControls> {
    Q_OBJECT
public:
    TrafficMonitorWindow(TrafficMonitor& traffic, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { traffic_.Close(); }

    TrafficMonitor& traffic_;
    QListWidget* lstTrafico_ = nullptr;
    std::array<QLabel*, TRAFFIC_OUTCOME_COUNT> lbCuenta_{};
    QPushButton* cmdPausa_ = nullptr;
    QPushButton* cmdBorrar_ = nullptr;
    QPushButton* cmdGuardar_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
};

}  // namespace visor
