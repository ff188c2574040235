// The region and panel choices are checkable push buttons, as picture option buttons look; the
// core says which one of each group is pressed, so a click on the pressed one changes nothing.
#include "ui/memory_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/bind.h"
#include "ui/etched_frame.h"
#include "ui/geometry.h"

namespace visor {

namespace {

// A picture option button: pressed while its option is selected.
void ApplyPicture(QPushButton* w, const OptionButton& s) {
    const QString caption = Q(s.caption);
    if (w->text() != caption) w->setText(caption);
    if (w->isChecked() != s.selected) {
        const QSignalBlocker blocker(w);
        w->setChecked(s.selected);
    }
}

}  // namespace

void Apply(QProgressBar* w, const Gauge& s) {
    if (w->minimum() != s.minimum || w->maximum() != s.maximum) w->setRange(s.minimum, s.maximum);
    // A bar ignores a value outside its range.
    const int value = std::clamp(s.value, s.minimum, s.maximum);
    if (w->value() != value) w->setValue(value);
}

MemoryWindow::MemoryWindow(MemoryImages& memory, ViewRefresh& views, QWidget* parent)
    : WindowBase(views, memory.controls, memory.controls.window, parent, {QStringLiteral("frmMem")}),
      memory_(memory) {
    const MemoryWindowControls& c = memory_.controls;

    frMem_ = Place(new EtchedFrame(this), "frMem", 120, 60, 5340, 1860);
    cmdSalvar_ = Place(new QPushButton(frMem_), "cmdSalvar", 180, 300, 1095, 375);
    cmdRecuperar_ = Place(new QPushButton(frMem_), "cmdRecuperar", 180, 780, 1095, 375);
    cmdBorrar_ = Place(new QPushButton(frMem_), "cmdBorrar", 180, 1260, 1095, 375);
    connectToCore(cmdSalvar_, &QPushButton::clicked, [this] { memory_.Salvar(); });
    connectToCore(cmdRecuperar_, &QPushButton::clicked, [this] { memory_.Recuperar(); });
    connectToCore(cmdBorrar_, &QPushButton::clicked, [this] { memory_.Borrar(); });

    opMemL_ = Place(new QPushButton(frMem_), "opMemL", 1500, 300, 735, 375);
    opMemH_ = Place(new QPushButton(frMem_), "opMemH", 2280, 300, 735, 375);
    connectToCore(opMemL_, &QPushButton::clicked, [this] { memory_.OptionClicked_opMemL(); });
    connectToCore(opMemH_, &QPushButton::clicked, [this] { memory_.OptionClicked_opMemH(); });
    Place(new QLabel(Q(c.lbPanel.caption), frMem_), "lbPanel", 1500, 840, 1515, 210);
    for (int i = 0; i < 3; ++i) {
        opPanel_[i] = Place(new QPushButton(frMem_), Indexed("opPanel", i), 1500 + 510 * i, 1080, 480, 375);
        connectToCore(opPanel_[i], &QPushButton::clicked, [this, i] { memory_.OptionClicked_opPanel(i); });
    }
    for (QPushButton* picture : {opMemL_, opMemH_, opPanel_[0], opPanel_[1], opPanel_[2]})
        picture->setCheckable(true);

    auto* frBorrarCon = Place(new EtchedFrame(frMem_), "frBorrarCon", 3180, 180, 2040, 1500);
    frBorrarCon->setTitle(Q(c.frBorrarCon.caption));
    for (int i = 0; i < 3; ++i) {
        Place(new QLabel(Q(c.lbMemVal[i].caption), frBorrarCon), Indexed("lbMemVal", i), 120, 330 + 360 * i,
              600, 240);
        txtMemVal_[i] =
            Place(new QLineEdit(frBorrarCon), Indexed("txtMemVal", i), 780, 300 + 360 * i, 1140, 300);
        // Only the user's typing: the core's rewriting of the other boxes is not typing.
        connectToCore(txtMemVal_[i], &QLineEdit::textEdited, [this, i](const QString& text) {
            memory_.TextChanged_txtMemVal(i, text.toStdString());
        });
    }

    gauge1_ = Place(new QProgressBar(this), "Gauge1", 120, 2040, 5340, 300);
    gauge1_->setTextVisible(false);

    lbProc_ = Place(new QLabel(this), "lbProc", 120, 2460, 900, 240);
    lbProgreso_ = Place(new QLabel(this), "lbProgreso", 1080, 2460, 720, 240);
    Place(new QLabel(Q(c.Label2.caption), this), "Label2", 2400, 2460, 720, 240);
    lbErrores_ = Place(new QLabel(this), "lbErrores", 3180, 2460, 720, 240);

    cmdCancelar_ = Place(new QPushButton(this), "cmdCancelar", 120, 2880, 1215, 375);
    cmdSalir_ = Place(new QPushButton(this), "cmdSalir", 4245, 2880, 1215, 375);
    connectToCore(cmdCancelar_, &QPushButton::clicked, [this] { memory_.Cancelar(); });
    connectToCore(cmdSalir_, &QPushButton::clicked, [this] { memory_.Salir(); });

    startRefreshing();
}

void MemoryWindow::refreshWidgets() {
    const MemoryWindowControls& c = memory_.controls;
    Apply(frMem_, c.frMem);
    Apply(cmdSalvar_, c.cmdSalvar);
    Apply(cmdRecuperar_, c.cmdRecuperar);
    Apply(cmdBorrar_, c.cmdBorrar);
    ApplyPicture(opMemL_, c.opMemL);
    ApplyPicture(opMemH_, c.opMemH);
    for (int i = 0; i < 3; ++i) {
        ApplyPicture(opPanel_[i], c.opPanel[i]);
        Apply(txtMemVal_[i], c.txtMemVal[i]);
    }
    Apply(gauge1_, c.Gauge1);
    Apply(lbProc_, c.lbProc);
    Apply(lbProgreso_, c.lbProgreso);
    lbProgreso_->setVisible(c.lbProgresoVisible);
    Apply(lbErrores_, c.lbErrores);
    Apply(cmdCancelar_, c.cmdCancelar);
    Apply(cmdSalir_, c.cmdSalir);
}

}  // namespace visor
