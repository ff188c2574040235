#include "ui/auto_search_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/etched_frame.h"
#include "ui/geometry.h"

namespace visor {

QPushButton* AutoSearchWindow::makeButton(const char* name, const QRect& rect,
                                          void (ControllerSearch::*operation)()) {
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    connect(button, &QPushButton::clicked, this, [this, operation] {
        // The core object by reference: a member pointer called through `this` captured
        // in the nested lambda trips the address sanitizer.
        ControllerSearch& search = search_;
        run([&search, operation] { (search.*operation)(); });
    });
    return button;
}

AutoSearchWindow::AutoSearchWindow(ControllerSearch& search, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, search.controls, search.controls.window, parent, {QStringLiteral("frmAutoSearch")}),
      search_(search) {
    const AutoSearchControls& c = search_.controls;

    frame3D1_ = new EtchedFrame(this);
    frame3D1_->setObjectName(QStringLiteral("Frame3D1"));
    frame3D1_->setGeometry(PixelRect(60, 0, 975, 1395));
    for (int k = 0; k < SEARCH_SPEED_COUNT; ++k) {
        auto* chk = new QCheckBox(frame3D1_);
        chk->setObjectName(Indexed("chkBaudios", static_cast<std::size_t>(k)));
        chk->setGeometry(PixelRect(120, 300 + 240 * k, 735, 195));
        connect(chk, &QCheckBox::clicked, this,
                [this, k](bool checked) { run([this, k, checked] { search_.TickSpeed(k, checked); }); });
        chkBaudios_[k] = chk;
    }

    lstRta_ = new QListWidget(this);
    lstRta_->setObjectName(QStringLiteral("lstRta"));
    lstRta_->setGeometry(PixelRect(1080, 60, 2175, 1395));
    lstRta_->setSelectionMode(QAbstractItemView::SingleSelection);

    MakeLabel(this, "Label1", "Id", PixelRect(60, 1500, 315, 195));
    lbId_ = MakeLabel(this, "lbId", c.lbId.caption, PixelRect(300, 1500, 435, 255));
    MakeLabel(this, "Label2", "Baud", PixelRect(900, 1500, 450, 195));
    lbBaud_ = MakeLabel(this, "lbBaud", c.lbBaud.caption, PixelRect(1500, 1500, 555, 255));
    for (QLabel* value : {lbId_, lbBaud_}) value->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdReiniciar_ = makeButton("cmdReiniciar", PixelRect(60, 1980, 975, 315), &ControllerSearch::Reiniciar);
    cmdContinuar_ =
        makeButton("cmdContinuar", PixelRect(1140, 1980, 1035, 315), &ControllerSearch::Continuar);
    cmdSalir_ = makeButton("cmdSalir", PixelRect(2280, 1980, 975, 315), &ControllerSearch::Salir);

    startRefreshing();
}

void AutoSearchWindow::refreshWidgets() {
    const AutoSearchControls& c = search_.controls;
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
