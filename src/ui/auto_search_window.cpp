#include "ui/auto_search_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/etched_frame.h"
#include "ui/geometry.h"

namespace visor {

AutoSearchWindow::AutoSearchWindow(ControllerSearch& search, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, search.controls, search.controls.window, parent, {QStringLiteral("frmAutoSearch")}),
      search_(search) {
    const AutoSearchWindowControls& c = search_.controls;

    frame3D1_ = Place(new EtchedFrame(this), "Frame3D1", 60, 0, 975, 1395);
    for (int k = 0; k < SEARCH_SPEED_COUNT; ++k) {
        chkBaudios_[k] =
            Place(new QCheckBox(frame3D1_), Indexed("chkBaudios", k), 120, 300 + 240 * k, 735, 195);
        connectToCore(chkBaudios_[k], &QCheckBox::clicked,
                      [this, k](bool checked) { search_.TickSpeed(k, checked); });
    }

    lstRta_ = Place(new QListWidget(this), "lstRta", 1080, 60, 2175, 1395);
    lstRta_->setSelectionMode(QAbstractItemView::SingleSelection);

    Place(new QLabel(QStringLiteral("Id"), this), "Label1", 60, 1500, 315, 195);
    lbId_ = Place(new QLabel(Q(c.lbId.caption), this), "lbId", 300, 1500, 435, 255);
    Place(new QLabel(QStringLiteral("Baud"), this), "Label2", 900, 1500, 450, 195);
    lbBaud_ = Place(new QLabel(Q(c.lbBaud.caption), this), "lbBaud", 1500, 1500, 555, 255);
    for (QLabel* value : {lbId_, lbBaud_}) value->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdReiniciar_ = Place(new QPushButton(this), "cmdReiniciar", 60, 1980, 975, 315);
    cmdContinuar_ = Place(new QPushButton(this), "cmdContinuar", 1140, 1980, 1035, 315);
    cmdSalir_ = Place(new QPushButton(this), "cmdSalir", 2280, 1980, 975, 315);
    connectToCore(cmdReiniciar_, &QPushButton::clicked, [this] { search_.Reiniciar(); });
    connectToCore(cmdContinuar_, &QPushButton::clicked, [this] { search_.Continuar(); });
    connectToCore(cmdSalir_, &QPushButton::clicked, [this] { search_.Salir(); });

    startRefreshing();
}

void AutoSearchWindow::refreshWidgets() {
    const AutoSearchWindowControls& c = search_.controls;
    Apply(frame3D1_, c.Frame3D1);
    for (int k = 0; k < SEARCH_SPEED_COUNT; ++k) Apply(chkBaudios_[k], c.chkBaudios[k]);
    if (Apply(lstRta_, c.lstRta, -1)) lstRta_->scrollToBottom();
    Apply(lbId_, c.lbId);
    Apply(lbBaud_, c.lbBaud);
    Apply(cmdReiniciar_, c.cmdReiniciar);
    Apply(cmdContinuar_, c.cmdContinuar);
    Apply(cmdSalir_, c.cmdSalir);
}

}  // namespace visor
