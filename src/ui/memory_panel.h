// One of the main window's three memory panels: its frame with the address, identifier, option,
// grid, editor and fill controls. Every widget event goes through the window's run() to one
// operation of the MainForm; catchUp() copies the panel's controls record into the widgets.
#pragma once

#include <QObject>
#include <functional>

#include "monitor/main_form.h"

class QCheckBox;
class QEvent;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QStyle;
class QWidget;

namespace visor {

class BevelLabel;
class CellGrid;
class ReceptionLamp;
class UpDownButton;

constexpr int PANEL_PITCH_TWIPS = 3420;

class MemoryPanel : public QObject {
    Q_OBJECT
public:
    using Run = std::function<void(const std::function<void()>&)>;

    // Builds panel p inside `central`.
    MemoryPanel(int p, QWidget* central, MainForm& mainForm, QStyle* checkBoxStyle, Run run);

    // Brings the panel's widgets and `shown`, the controls they show, up to `s` and `frame`;
    // `all`: every control is written whatever `shown` says (ui/window_base.h catchUp).
    void catchUp(PanelControls& shown, const PanelControls& s, Frame& shownFrame, const Frame& frame,
                 bool all);
    QGroupBox* frame() const { return w_.frPanel1; }
    QLineEdit* cellEditor() const { return w_.txtEditDato; }

signals:
    // The right button went down over the grid, here on the screen: where a context menu goes.
    void rightButtonAt(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Widgets {
        QGroupBox* frPanel1 = nullptr;
        QPushButton* cmdNewDir = nullptr;
        QPushButton* cmdEnvio = nullptr;
        QPushButton* cmdCancelarEnvio = nullptr;
        ReceptionLamp* lbRx = nullptr;
        QLineEdit* txtDireccion = nullptr;
        UpDownButton* Spin = nullptr;
        UpDownButton* Spin_x3 = nullptr;
        QFrame* Shape1 = nullptr;
        BevelLabel* Panel3D1 = nullptr;
        BevelLabel* lbId = nullptr;
        UpDownButton* Spin_id = nullptr;
        QCheckBox* chkAscii = nullptr;
        QCheckBox* chkSigno = nullptr;
        QCheckBox* chkHex = nullptr;
        QCheckBox* chkHexW = nullptr;
        CellGrid* grDatos = nullptr;
        QLineEdit* txtEditDato = nullptr;
        QPushButton* cmdFillByte = nullptr;
        QLineEdit* txtFillByte = nullptr;
        QPushButton* cmdFillWord = nullptr;
        QLineEdit* txtFillWord = nullptr;
    };

    bool editorKey(QKeyEvent* event);

    const int p_;
    MainForm& mainForm_;
    Run run_;
    Widgets w_;
    bool cellsWritten_ = false;  // the grid's cells hold the shown record's
};

}  // namespace visor
