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

QPushButton* MakeButton(QWidget* parent, const QString& name, const std::string& caption, const QRect& rect) {
    auto* button = new QPushButton(Q(caption), parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    return button;
}

QPushButton* MakePicture(QWidget* parent, const QString& name, const OptionButton& model, const QRect& rect) {
    QPushButton* button = MakeButton(parent, name, model.caption, rect);
    button->setCheckable(true);
    button->setChecked(model.selected);
    return button;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const std::string& caption, const QRect& rect) {
    auto* frame = new EtchedFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setTitle(Q(caption));
    frame->setGeometry(rect);
    return frame;
}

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
    const MemoryControls& c = memory_.controls;

    frMem_ = MakeFrame(this, "frMem", c.frMem.caption, PixelRect(120, 60, 5340, 1860));
    cmdSalvar_ =
        MakeButton(frMem_, QStringLiteral("cmdSalvar"), c.cmdSalvar.caption, PixelRect(180, 300, 1095, 375));
    cmdRecuperar_ = MakeButton(frMem_, QStringLiteral("cmdRecuperar"), c.cmdRecuperar.caption,
                               PixelRect(180, 780, 1095, 375));
    cmdBorrar_ =
        MakeButton(frMem_, QStringLiteral("cmdBorrar"), c.cmdBorrar.caption, PixelRect(180, 1260, 1095, 375));
    connect(cmdSalvar_, &QPushButton::clicked, this, [this] { run([this] { memory_.Salvar(); }); });
    connect(cmdRecuperar_, &QPushButton::clicked, this, [this] { run([this] { memory_.Recuperar(); }); });
    connect(cmdBorrar_, &QPushButton::clicked, this, [this] { run([this] { memory_.Borrar(); }); });

    opMemL_ = MakePicture(frMem_, QStringLiteral("opMemL"), c.opMemL, PixelRect(1500, 300, 735, 375));
    opMemH_ = MakePicture(frMem_, QStringLiteral("opMemH"), c.opMemH, PixelRect(2280, 300, 735, 375));
    connect(opMemL_, &QPushButton::clicked, this,
            [this] { run([this] { memory_.OptionClicked_opMemL(); }); });
    connect(opMemH_, &QPushButton::clicked, this,
            [this] { run([this] { memory_.OptionClicked_opMemH(); }); });
    MakeLabel(frMem_, QStringLiteral("lbPanel"), c.lbPanel.caption, PixelRect(1500, 840, 1515, 210));
    for (int i = 0; i < 3; ++i) {
        opPanel_[i] = MakePicture(frMem_, Indexed("opPanel", i), c.opPanel[i],
                                  PixelRect(1500 + 510 * i, 1080, 480, 375));
        connect(opPanel_[i], &QPushButton::clicked, this,
                [this, i] { run([this, i] { memory_.OptionClicked_opPanel(i); }); });
    }

    QGroupBox* frBorrarCon =
        MakeFrame(frMem_, "frBorrarCon", c.frBorrarCon.caption, PixelRect(3180, 180, 2040, 1500));
    for (int i = 0; i < 3; ++i) {
        MakeLabel(frBorrarCon, Indexed("lbMemVal", i), c.lbMemVal[i].caption,
                  PixelRect(120, 330 + 360 * i, 600, 240));
        auto* box = new QLineEdit(Q(c.txtMemVal[i].text), frBorrarCon);
        box->setObjectName(Indexed("txtMemVal", i));
        box->setGeometry(PixelRect(780, 300 + 360 * i, 1140, 300));
        // Only the user's typing: the core's rewriting of the other boxes is not typing.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            run([this, i, t = text.toStdString()] { memory_.TextChanged_txtMemVal(i, t); });
        });
        txtMemVal_[i] = box;
    }

    gauge1_ = new QProgressBar(this);
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge1_->setGeometry(PixelRect(120, 2040, 5340, 300));
    gauge1_->setTextVisible(false);
    Apply(gauge1_, c.Gauge1);

    lbProc_ = MakeLabel(this, QStringLiteral("lbProc"), c.lbProc.caption, PixelRect(120, 2460, 900, 240));
    lbProgreso_ =
        MakeLabel(this, QStringLiteral("lbProgreso"), c.lbProgreso.caption, PixelRect(1080, 2460, 720, 240));
    MakeLabel(this, QStringLiteral("Label2"), c.Label2.caption, PixelRect(2400, 2460, 720, 240));
    lbErrores_ =
        MakeLabel(this, QStringLiteral("lbErrores"), c.lbErrores.caption, PixelRect(3180, 2460, 720, 240));

    cmdCancelar_ = MakeButton(this, QStringLiteral("cmdCancelar"), c.cmdCancelar.caption,
                              PixelRect(120, 2880, 1215, 375));
    cmdSalir_ =
        MakeButton(this, QStringLiteral("cmdSalir"), c.cmdSalir.caption, PixelRect(4245, 2880, 1215, 375));
    connect(cmdCancelar_, &QPushButton::clicked, this, [this] { run([this] { memory_.Cancelar(); }); });
    connect(cmdSalir_, &QPushButton::clicked, this, [this] { run([this] { memory_.Salir(); }); });

    startRefreshing();
}

void MemoryWindow::refreshWidgets() {
    const MemoryControls& c = memory_.controls;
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
