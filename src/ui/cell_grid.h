// A grid of text cells, as the memory panels show them: a framed area of rows and columns, each
// cell one text aligned left or right, a row background, and a current cell that the mouse and
// the arrow keys move. It keeps its cells' texts itself and paints the cells that changed, every
// one in the same paint, with the grids' cell painter: an item view would keep a model, an item
// and a set of roles for each cell, and go through them for each cell it repaints, which came to
// most of a refresh's cost on every exchange.
#pragma once

#include <QBrush>
#include <QFrame>
#include <QString>
#include <vector>

#include "ui/grid_cell_painter.h"

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace visor {

class CellGrid : public QFrame {
    Q_OBJECT
public:
    CellGrid(int rows, int cols, QWidget* parent);

    int rowCount() const { return rows_; }
    int columnCount() const { return cols_; }
    // Sizes in pixels; a cell draws its right and bottom line in its last pixel column and row.
    int rowHeight(int row) const { return heights_[row]; }
    int columnWidth(int col) const { return widths_[col]; }
    void setRowHeight(int row, int pixels);
    void setColumnWidth(int col, int pixels);

    const QString& text(int row, int col) const { return cell(row, col).text; }
    bool isRightAligned(int row, int col) const { return cell(row, col).right; }
    // Repaints the cell only when its text or alignment changed.
    void setCell(int row, int col, const QString& text, bool right);
    void setRowBackground(int row, const QBrush& background);

    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentCol_; }
    // Moves the current cell without a signal: the program's own moves are not the user's.
    void setCurrentCell(int row, int col);

    // The area the cells are drawn in, inside the frame, and a cell's place in it.
    QWidget* cellArea() const { return area_; }
    QRect cellRect(int row, int col) const;
    // The row or column at a place of the cell area; -1 outside the cells.
    int rowAt(int y) const;
    int columnAt(int x) const;

signals:
    // The user moved the current cell, with the mouse or the keyboard.
    void currentCellChanged(int row, int col);
    // A left click, pressed and released on the same cell; a double click.
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);
    // The right button went down at a cell (-1, -1: outside the cells), here on the screen.
    void rightButtonPressed(int row, int col, const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Area;
    friend class Area;
    struct Cell {
        QString text;
        bool right = false;
    };

    Cell& cell(int row, int col) { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    const Cell& cell(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    void paintCells(QPaintEvent* event);
    void mousePressed(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    void mouseDoubleClicked(QMouseEvent* event);
    void moveCurrent(int row, int col);  // the user's move: repaints and signals
    void updateCell(int row, int col);

    const int rows_, cols_;
    std::vector<Cell> cells_;
    std::vector<int> heights_, widths_;
    std::vector<QBrush> backgrounds_;
    int currentRow_ = 0, currentCol_ = 0;
    int pressedRow_ = -1, pressedCol_ = -1;
    QWidget* area_ = nullptr;  // an Area
    CellPainter painter_;
};

}  // namespace visor
