#include "ui/traffic_monitor_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

TrafficMonitorWindow::TrafficMonitorWindow(TrafficMonitor& traffic, ViewRefresh& views, QWidget* parent)
    : WindowBase(
          views, traffic.controls, traffic.controls.window, parent,
          {.name = QStringLiteral("frmTrafico"), .flags = Qt::Window, .colours = WindowColours::System}),
      traffic_(traffic) {
    lstTrafico_ = Place(new QListWidget(this), QStringLiteral("lstTrafico"), 60, 60, 15240, 4500);
    lstTrafico_->setFont(MonoFont(10));
    lstTrafico_->setSelectionMode(QAbstractItemView::NoSelection);
    lstTrafico_->setUniformItemSizes(true);
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o)
        lbCuenta_[o] = Place(new QLabel(this), Indexed("lbCuenta", o), 60 + 3180 * (o % 3),
                             4620 + 240 * (o / 3), 3120, 225);

    cmdPausa_ = Place(new QPushButton(this), QStringLiteral("cmdPausa"), 60, 5280, 1200, 375);
    cmdBorrar_ = Place(new QPushButton(this), QStringLiteral("cmdBorrar"), 1320, 5280, 1200, 375);
    cmdGuardar_ = Place(new QPushButton(this), QStringLiteral("cmdGuardar"), 2580, 5280, 1200, 375);
    cmdCerrar_ = Place(new QPushButton(this), QStringLiteral("cmdCerrar"), 14100, 5280, 1200, 375);
    connect(cmdPausa_, &QPushButton::clicked, this, [this] { run([this] { traffic_.TogglePause(); }); });
    connect(cmdBorrar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.Clear(); }); });
    connect(cmdGuardar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.SaveCsv(); }); });
    connect(cmdCerrar_, &QPushButton::clicked, this, [this] { run([this] { traffic_.Close(); }); });

    startRefreshing();
}

void TrafficMonitorWindow::refreshWidgets() {
    const TrafficMonitorControls& c = traffic_.controls;
    const bool follow = lstTrafico_->count() == 0 || lstTrafico_->currentRow() < 0;
    if (Apply(lstTrafico_, c.lstTrafico, -1) && follow) lstTrafico_->scrollToBottom();
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o) Apply(lbCuenta_[o], c.lbCuenta[o]);
    Apply(cmdPausa_, c.cmdPausa);
    Apply(cmdBorrar_, c.cmdBorrar);
    Apply(cmdGuardar_, c.cmdGuardar);
    Apply(cmdCerrar_, c.cmdCerrar);
}

}  // namespace visor
