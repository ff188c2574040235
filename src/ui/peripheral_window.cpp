/*
 * Builds its labels and button once, at fixed places, and afterwards only copies the form's
 * controls onto them. A click goes to the form; what the form changes in its controls reaches the
 * screen when refreshWidgets runs.
 */
#include "ui/peripheral_window.h"

#include <QLabel>
#include <QPushButton>

#include "ui/bind.h"
#include "ui/geometry.h"

namespace visor {

PeripheralWindow::PeripheralWindow(PeripheralForm& peripheral, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, peripheral.controls, peripheral.controls.window, parent,
                 {QStringLiteral("frmMiraxSts")}),
      peripheral_(peripheral) {
    // Caption and answer side by side, one line each: display, printer, room left.
    const int captionWidths[] = {3600, 3600, 2040};
    // Tops come out as 180, 540 and 900, the same as those of the three answers below. The third
    // caption ends at 120 + 2040 = 2160, just short of its answer at 2220.
    for (int i = 0; i < 3; ++i)
        label1_[i] = Place(new QLabel(this), Indexed("Label1", i), 120, 180 + 360 * i, captionWidths[i], 240);
    lbAlfaMsg_ = Place(new QLabel(this), "lbAlfaMsg", 3840, 180, 1200, 240);
    lbImpMsg_ = Place(new QLabel(this), "lbImpMsg", 3840, 540, 1200, 240);
    lmMaxMemH_ = Place(new QLabel(this), "lmMaxMemH", 2220, 900, 2940, 240);

    cmdCerrar_ = Place(new QPushButton(this), "cmdCerrar", 3960, 1380, 1215, 375);
    connectToCore(cmdCerrar_, &QPushButton::clicked, [this] { peripheral_.Cerrar(); });

    // Comes last because refreshWidgets hands every widget pointer to Apply.
    startRefreshing();
}

void PeripheralWindow::refreshWidgets() {
    const PeripheralWindowControls& c = peripheral_.controls;
    for (int i = 0; i < 3; ++i) Apply(label1_[i], c.Label1[i]);
    Apply(lbAlfaMsg_, c.lbAlfaMsg);
    Apply(lbImpMsg_, c.lbImpMsg);
    Apply(lmMaxMemH_, c.lmMaxMemH);
    Apply(cmdCerrar_, c.cmdCerrar);
}

}  // namespace visor
