#include "ui/memory_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/bevel_panel.h"
#include "ui/bind.h"
#include "ui/cell_grid.h"
#include "ui/etched_frame.h"
#include "ui/geometry.h"
#include "ui/reception_lamp.h"
#include "ui/up_down_button.h"

namespace visor {

MemoryPanel::MemoryPanel(int p, QWidget* central, MainForm& mainForm, QStyle* checkBoxStyle, Run run)
    : QObject(central), p_(p), mainForm_(mainForm), run_(std::move(run)) {
    auto* frame =
        Place(new EtchedFrame(central), Indexed("frPanel1", p_), PANEL_PITCH_TWIPS * p_, 360, 3375, 6195);
    w_.frPanel1 = frame;

    w_.cmdNewDir = Place(new QPushButton(frame), Indexed("cmdNewDir", p_), 60, 360, 795, 255);
    w_.cmdEnvio = Place(new QPushButton(frame), Indexed("cmdEnvio", p_), 60, 660, 795, 255);
    w_.cmdCancelarEnvio = Place(new QPushButton(frame), Indexed("cmdCancelarEnvio", p_), 60, 960, 795, 255);
    QObject::connect(w_.cmdNewDir, &QPushButton::clicked, this,
                     [this] { run_([this] { mainForm_.addressing.NewAddressDialog(p_); }); });
    QObject::connect(w_.cmdEnvio, &QPushButton::clicked, this,
                     [this] { run_([this] { mainForm_.editing.ToggleEdit(p_); }); });
    QObject::connect(w_.cmdCancelarEnvio, &QPushButton::clicked, this,
                     [this] { run_([this] { mainForm_.editing.CancelEdit(p_); }); });

    w_.lbRx = Place(new ReceptionLamp(frame), Indexed("lbRx", p_), 900, 180, 1035, 75);

    w_.txtDireccion = Place(new QLineEdit(frame), Indexed("txtDireccion", p_), 900, 300, 435, 435);
    w_.txtDireccion->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    w_.Spin = Place(new UpDownButton(frame), Indexed("Spin", p_), 1380, 300, 255, 435);
    w_.Spin_x3 = Place(new UpDownButton(frame), Indexed("Spin_x3", p_), 1680, 300, 255, 435);
    QObject::connect(w_.Spin, &UpDownButton::down, this,
                     [this] { run_([this] { mainForm_.addressing.SpinDown(p_); }); });
    QObject::connect(w_.Spin, &UpDownButton::up, this,
                     [this] { run_([this] { mainForm_.addressing.SpinUp(p_); }); });
    QObject::connect(w_.Spin_x3, &UpDownButton::down, this,
                     [this] { run_([this] { mainForm_.addressing.SpinX3Down(p_); }); });
    QObject::connect(w_.Spin_x3, &UpDownButton::up, this,
                     [this] { run_([this] { mainForm_.addressing.SpinX3Up(p_); }); });

    // The identifier display: a rounded frame around its "Id" caption and the identifier button.
    w_.Shape1 = Place(new QFrame(frame), Indexed("Shape1", p_), 2400, 180, 915, 615);
    w_.Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    w_.Shape1->setStyleSheet(
        QStringLiteral("QFrame { border: 1px solid black; border-radius: 7px; background: transparent; }"));
    w_.Panel3D1 = Place(new BevelLabel(frame), Indexed("Panel3D1", p_ + 3), 2760, 240, 135, 255);
    w_.Panel3D1->setBevelled(false);
    w_.Panel3D1->setText(QStringLiteral("Id"));
    w_.lbId = Place(new BevelLabel(frame), Indexed("lbId", p_), 2520, 480, 435, 255);
    QObject::connect(w_.lbId, &BevelLabel::mousePressed, this,
                     [this] { run_([this] { mainForm_.addressing.IdMouseDown(p_); }); });
    QObject::connect(w_.lbId, &BevelLabel::mouseReleased, this,
                     [this] { run_([this] { mainForm_.addressing.IdMouseUp(p_); }); });
    w_.Spin_id = Place(new UpDownButton(frame), Indexed("Spin_id", p_), 3000, 300, 255, 435);
    QObject::connect(w_.Spin_id, &UpDownButton::down, this,
                     [this] { run_([this] { mainForm_.addressing.SpinIdDown(p_); }); });
    QObject::connect(w_.Spin_id, &UpDownButton::up, this,
                     [this] { run_([this] { mainForm_.addressing.SpinIdUp(p_); }); });

    // Display options take effect at the panel's next refresh, so they only record the choice.
    auto displayOption = [this, frame, checkBoxStyle](const char* name, DisplayOption option, int left,
                                                      int top, int width, int height) {
        auto* chk = Place(new QCheckBox(frame), Indexed(name, p_), left, top, width, height);
        chk->setStyle(checkBoxStyle);
        QObject::connect(chk, &QCheckBox::clicked, this, [this, option](bool checked) {
            run_([this, option, checked] { mainForm_.SetDisplayOption(p_, option, checked); });
        });
        return chk;
    };
    w_.chkAscii = displayOption("chkAscii", OPTION_ASCII, 900, 780, 735, 255);
    w_.chkSigno = displayOption("chkSigno", OPTION_SIGNED, 1620, 840, 435, 195);
    w_.chkHex = displayOption("chkHex", OPTION_BYTE_HEX, 900, 1020, 615, 255);
    w_.chkHexW = displayOption("chkHexW", OPTION_WORD_HEX, 1620, 1020, 555, 255);

    auto* grid = Place(new CellGrid(PanelGrid::rows, PanelGrid::cols, frame), Indexed("grDatos", p_),
                       GRID_RECT.left, GRID_RECT.top, GRID_RECT.width, GRID_RECT.height);
    for (int r = 0; r < PanelGrid::rows; ++r) grid->setRowHeight(r, TwipsToPixels(GRID_ROW_HEIGHT) + 1);
    // A switched-off panel greys its grid's texts as it greys its captions (the window's disabled
    // text stays dark for the address box, which is always disabled).
    QPalette gridColours = grid->palette();
    gridColours.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    grid->setPalette(gridColours);
    // Row 0 holds the column titles and is drawn like a header.
    grid->setRowBackground(0, BackgroundGrey());
    QObject::connect(grid, &CellGrid::currentCellChanged, this, [this](int row, int col) {
        // Keyboard moves change the current cell too; the core reads it from its state.
        run_([this, row, col] { mainForm_.GridCellChanged(p_, row, col); });
    });
    QObject::connect(grid, &CellGrid::cellClicked, this, [this](int row, int col) {
        run_([this, row, col] { mainForm_.GridClicked(p_, row, col); });
    });
    QObject::connect(grid, &CellGrid::cellDoubleClicked, this, [this](int row, int col) {
        run_([this, row, col] { mainForm_.GridDoubleClicked(p_, row, col); });
    });
    QObject::connect(grid, &CellGrid::rightButtonPressed, this,
                     [this](int row, int col, const QPoint& globalPosition) {
                         emit rightButtonAt(globalPosition);
                         run_([this, row, col] { mainForm_.GridRightButtonDown(p_, row, col); });
                     });
    w_.grDatos = grid;

    // The cell editor floats over the grid; the core gives its place in the frame.
    w_.txtEditDato = new QLineEdit(frame);
    w_.txtEditDato->setObjectName(Indexed("txtEditDato", p));
    w_.txtEditDato->setGeometry(PixelRect(GRID_RECT.left, GRID_RECT.top, 400, EDITOR_HEIGHT));
    {
        QPalette pal = w_.txtEditDato->palette();
        pal.setColor(QPalette::Base, Qt::white);
        w_.txtEditDato->setPalette(pal);
    }
    w_.txtEditDato->installEventFilter(this);
    QObject::connect(w_.txtEditDato, &QLineEdit::textEdited, this, [this](const QString& text) {
        run_([this, text] { mainForm_.editing.EditorTextChanged(p_, text.toStdString()); });
    });

    w_.cmdFillByte = Place(new QPushButton(frame), Indexed("cmdFillByte", p_), 780, 5400, 435, 195);
    w_.txtFillByte = Place(new QLineEdit(frame), Indexed("txtFillByte", p_), 780, 5580, 435, 285);
    w_.cmdFillWord = Place(new QPushButton(frame), Indexed("cmdFillWord", p_), 1260, 5400, 555, 195);
    w_.txtFillWord = Place(new QLineEdit(frame), Indexed("txtFillWord", p_), 1260, 5580, 555, 285);
    w_.txtFillByte->installEventFilter(this);
    w_.txtFillWord->installEventFilter(this);
    QObject::connect(w_.cmdFillByte, &QPushButton::clicked, this,
                     [this] { run_([this] { mainForm_.editing.FillBytes(p_); }); });
    QObject::connect(w_.cmdFillWord, &QPushButton::clicked, this,
                     [this] { run_([this] { mainForm_.editing.FillWords(p_); }); });
    QObject::connect(w_.txtFillByte, &QLineEdit::textEdited, this, [this](const QString& text) {
        run_([this, text] { mainForm_.editing.FillByteTextChanged(p_, text.toStdString()); });
    });
    QObject::connect(w_.txtFillWord, &QLineEdit::textEdited, this, [this](const QString& text) {
        run_([this, text] { mainForm_.editing.FillWordTextChanged(p_, text.toStdString()); });
    });
    // Above everything else in the frame, wherever the core moves it.
    w_.txtEditDato->raise();
}

// An exchange mostly changes a lamp and a few cells: each control is compared with what its
// widget shows, and only those that changed are written.
void MemoryPanel::catchUp(PanelControls& shown, const PanelControls& s, Frame& shownFrame, const Frame& frame,
                          bool all) {
    CatchUp(w_.frPanel1, shownFrame, frame, all);
    CatchUp(w_.cmdNewDir, shown.cmdNewDir, s.cmdNewDir, all);
    CatchUp(w_.cmdEnvio, shown.cmdEnvio, s.cmdEnvio, all);
    CatchUp(w_.cmdCancelarEnvio, shown.cmdCancelarEnvio, s.cmdCancelarEnvio, all);
    if (TakeChange(shown.lbRx, s.lbRx, all)) w_.lbRx->showState(s.lbRx);
    CatchUp(w_.txtDireccion, shown.txtDireccion, s.txtDireccion, all);
    if (TakeChange(shown.lbId, s.lbId, all)) {
        const QString id = Q(s.lbId.caption);
        if (w_.lbId->text() != id) w_.lbId->setText(id);
        w_.lbId->setPressed(s.lbId.pressed);
    }
    CatchUp(w_.chkAscii, shown.chkAscii, s.chkAscii, all);
    CatchUp(w_.chkSigno, shown.chkSigno, s.chkSigno, all);
    CatchUp(w_.chkHex, shown.chkHex, s.chkHex, all);
    CatchUp(w_.chkHexW, shown.chkHexW, s.chkHexW, all);
    CatchUp(w_.grDatos, shown.grDatos, s.grDatos, all, cellsWritten_);
    CatchUp(w_.cmdFillByte, shown.cmdFillByte, s.cmdFillByte, all);
    CatchUp(w_.txtFillByte, shown.txtFillByte, s.txtFillByte, all);
    CatchUp(w_.cmdFillWord, shown.cmdFillWord, s.cmdFillWord, all);
    CatchUp(w_.txtFillWord, shown.txtFillWord, s.txtFillWord, all);
    CatchUp(w_.txtEditDato, shown.txtEditDato, s.txtEditDato, all);
}

bool MemoryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Select after the focus change has settled: a mouse press would otherwise place the
        // cursor and drop the selection.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == w_.txtEditDato)
        return editorKey(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool MemoryPanel::editorKey(QKeyEvent* event) {
    int key = 0;
    bool consumed = true;
    switch (event->key()) {
        case Qt::Key_Up:
            key = KEY_UP;
            break;
        case Qt::Key_Down:
            key = KEY_DOWN;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = KEY_RETURN;
            break;
        case Qt::Key_Escape:
            key = KEY_ESCAPE;
            break;
        // The editor keeps its own cursor movement for these.
        case Qt::Key_Left:
            key = KEY_LEFT;
            consumed = false;
            break;
        case Qt::Key_Right:
            key = KEY_RIGHT;
            consumed = false;
            break;
        default:
            return false;
    }
    run_([this, key] { mainForm_.editing.MoveEditor(p_, key); });
    return consumed;
}

}  // namespace visor
