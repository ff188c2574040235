// The one way a window makes its widgets and copies its core state into them. Every widget is
// made as Place(new Widget(parent), name, left, top, width, height): named after its control, with
// the element index for control arrays (cmdEnvio_0), at its place in twips. Apply(widget, record)
// exists for every kind of control record, each touching the widget only where it differs, so a
// refresh is cheap and never fights the user. CatchUp(widget, shown, record, all) writes a control
// only when it differs from what its widget shows, for the windows that keep that control by
// control.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "ui/geometry.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace visor {

class CellGrid;

// "cmdEnvio", 1 -> "cmdEnvio_1".
QString Indexed(const char* name, std::size_t index);

// Names a widget after its control and puts it at its place in twips in its parent.
template <class W>
W* Place(W* w, const QString& name, int left, int top, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(PixelRect(left, top, width, height));
    return w;
}
template <class W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
    return Place(w, QString::fromLatin1(name), left, top, width, height);
}

void Apply(QPushButton* w, const Button& s);
void Apply(QCheckBox* w, const CheckBox& s);
// Also the place of a box the program moves.
void Apply(QLineEdit* w, const TextBox& s);
// What a box does when the core gives it the focus (its `focus` command): it selects its text.
void GiveFocus(QLineEdit* w);
void Apply(QLabel* w, const Label& s);
void Apply(QGroupBox* w, const Frame& s);
// Only ticked items show the check column, as in the classic menus.
void Apply(QAction* a, const MenuItem& s);
void Apply(QScrollBar* w, const ScrollBar& s);
// The lines of a list and its selected line (-1: none); true when the lines changed.
bool Apply(QListWidget* w, const std::vector<std::string>& lines, int selected);
// The entries of a pick-only list and its selection; the list's own signals stay quiet.
void Apply(QComboBox* w, const ComboBox& s);
// Caption and background colour number of a label.
void ApplyColour(QWidget* w, int colourNumber);

// An option group: the first selected option checked, the others cleared (none when none is).
void ApplyOptions(QRadioButton* const* buttons, const OptionButton* options, std::size_t count);
template <std::size_t N>
void Apply(const std::array<QRadioButton*, N>& buttons, const std::array<OptionButton, N>& options) {
    ApplyOptions(buttons.data(), options.data(), N);
}

// The pieces of a grid, for the Apply below.
void ApplyColumnWidth(CellGrid* w, int col, int widthTwips);
void ApplyRowHeight(CellGrid* w, int row, int heightTwips);
void ApplyCell(CellGrid* w, int row, int col, const std::string& text, int align);
void ApplyCurrentCell(CellGrid* w, int row, int col, int rows, int cols);

// Whether a control must be written into its widget: it differs from `shown`, what the widget
// shows, or `all` says so (after a widget event, when the widget may show what the core did not
// take). When it must, `shown` takes the control's new state.
template <class Control>
bool TakeChange(Control& shown, const Control& now, bool all) {
    if (!all && shown == now) return false;
    shown = now;
    return true;
}

// A window's refresh of one control, in one pass: compared with what its widget shows, and where
// it differs written into the widget and copied into `shown`.
template <class W, class Control>
void CatchUp(W* w, Control& shown, const Control& now, bool all) {
    if (TakeChange(shown, now, all)) Apply(w, now);
}

// Cell texts, column widths, row heights, alignment and the current cell of a grid whose cells
// only this writes; the grid's own signals stay quiet, so only the user's moves reach the core.
// `shown` is what the grid holds. Only a cell whose text or alignment differs is written (its
// text converted for the widget) and copied, and a grid whose cells did not change since is not
// compared at all (Grid::TakeCells): a refresh changes a few cells of one grid, and the user
// changes none, so `all` leaves the cells alone too. `cellsWritten` is false until the first call
// has written every cell.
template <int ROWS, int COLS>
void CatchUp(CellGrid* w, Grid<ROWS, COLS>& shown, const Grid<ROWS, COLS>& now, bool all,
             bool& cellsWritten) {
    if (TakeChange(shown.colWidth, now.colWidth, all))
        for (int c = 0; c < COLS; ++c) ApplyColumnWidth(w, c, now.colWidth[c]);
    if (TakeChange(shown.rowHeight, now.rowHeight, all))
        for (int r = 0; r < ROWS; ++r) ApplyRowHeight(w, r, now.rowHeight[r]);
    std::array<bool, COLS> rewrite{};  // the columns written whole: the first time, or realigned
    bool anyRewrite = false;
    for (int c = 0; c < COLS; ++c) {
        rewrite[c] = !cellsWritten || shown.colAlign[c] != now.colAlign[c];
        anyRewrite = anyRewrite || rewrite[c];
    }
    shown.colAlign = now.colAlign;
    cellsWritten = true;
    shown.TakeCells(now, [&](int r, int c) {
        if (!rewrite[c]) ApplyCell(w, r, c, now.at(r, c), now.colAlign[c]);
    });
    if (anyRewrite)
        for (int c = 0; c < COLS; ++c)
            if (rewrite[c])
                for (int r = 0; r < ROWS; ++r) ApplyCell(w, r, c, now.at(r, c), now.colAlign[c]);
    if (all || shown.row != now.row || shown.col != now.col)
        ApplyCurrentCell(w, now.row, now.col, ROWS, COLS);
    shown.row = now.row;
    shown.col = now.col;
}

}  // namespace visor
