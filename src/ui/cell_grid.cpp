#include "ui/cell_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <bitset>

namespace visor {

// The cells' area inside the frame: it fills itself with the palette's base colour, so that a
// repainted cell repaints nothing under it, and hands its paint and its mouse to the grid.
class CellGrid::Area : public QWidget {
public:
    explicit Area(CellGrid* grid) : QWidget(grid), grid_(grid) {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override { grid_->paintCells(event); }
    void mousePressEvent(QMouseEvent* event) override { grid_->mousePressed(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { grid_->mouseReleased(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { grid_->mouseDoubleClicked(event); }
    // A move with the button held changes nothing: the grid selects no range.
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }

private:
    CellGrid* grid_;
};

CellGrid::CellGrid(int rows, int cols, QWidget* parent)
    : QFrame(parent),
      rows_(rows),
      cols_(cols),
      cells_(static_cast<std::size_t>(rows * cols)),
      heights_(static_cast<std::size_t>(rows), 30),
      widths_(static_cast<std::size_t>(cols), 100),
      backgrounds_(static_cast<std::size_t>(rows)) {
    // The frame an item view has.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    area_ = new Area(this);
    area_->setGeometry(contentsRect());
}

void CellGrid::setRowHeight(int row, int pixels) {
    if (heights_[row] == pixels) return;
    heights_[row] = pixels;
    area_->update();
}

void CellGrid::setColumnWidth(int col, int pixels) {
    if (widths_[col] == pixels) return;
    widths_[col] = pixels;
    area_->update();
}

void CellGrid::setCell(int row, int col, const QString& text, bool right) {
    Cell& c = cell(row, col);
    if (c.text == text && c.right == right) return;
    c.text = text;
    c.right = right;
    // The whole cell, lines included: the changed cells side by side make one rectangle of the
    // region to paint and send to the screen, where their insides alone would make one each.
    updateCell(row, col);
}

void CellGrid::setRowBackground(int row, const QBrush& background) {
    backgrounds_[row] = background;
    for (int c = 0; c < cols_; ++c) updateCell(row, c);
}

void CellGrid::setCurrentCell(int row, int col) {
    if (row == currentRow_ && col == currentCol_) return;
    // The focus mark moves with it.
    if (hasFocus()) updateCell(currentRow_, currentCol_);
    currentRow_ = row;
    currentCol_ = col;
    if (hasFocus()) updateCell(row, col);
}

QRect CellGrid::cellRect(int row, int col) const {
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c) x += widths_[c];
    for (int r = 0; r < row; ++r) y += heights_[r];
    return {x, y, widths_[col], heights_[row]};
}

int CellGrid::rowAt(int y) const {
    if (y < 0) return -1;
    for (int r = 0; r < rows_; ++r) {
        if (y < heights_[r]) return r;
        y -= heights_[r];
    }
    return -1;
}

int CellGrid::columnAt(int x) const {
    if (x < 0) return -1;
    for (int c = 0; c < cols_; ++c) {
        if (x < widths_[c]) return c;
        x -= widths_[c];
    }
    return -1;
}

void CellGrid::updateCell(int row, int col) { area_->update(cellRect(row, col)); }

// Every cell in the repainted region once, each with the state an item view gives its items, and
// its lines only where the region reaches them.
void CellGrid::paintCells(QPaintEvent* event) {
    QPainter painter(area_);
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (!hasFocus()) option.state &= ~QStyle::State_Active;
    option.font = font();
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.decorationSize = QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected = true;
    option.locale = locale();
    option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    option.widget = this;
    const bool enabled = option.state & QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    const QStyle::State state = option.state;
    const bool focus = hasFocus();
    const QRegion& region = event->region();
    painter_.begin(&painter, option, region, area_->palette().color(area_->backgroundRole()));

    std::bitset<1024> drawn;
    for (const QRect& dirty : region) {
        const int firstRow = rowAt(dirty.top()), firstCol = columnAt(dirty.left());
        if (firstRow < 0 || firstCol < 0) continue;
        int y = cellRect(firstRow, firstCol).top();
        for (int r = firstRow; r < rows_ && y <= dirty.bottom(); y += heights_[r], ++r) {
            int x = cellRect(firstRow, firstCol).left();
            for (int c = firstCol; c < cols_ && x <= dirty.right(); x += widths_[c], ++c) {
                const std::size_t k = static_cast<std::size_t>(r * cols_ + c);
                if (k < drawn.size()) {
                    if (drawn[k]) continue;
                    drawn[k] = true;
                }
                const Cell& it = cell(r, c);
                option.rect = QRect(x, y, widths_[c], heights_[r]);
                option.state = state;
                if (focus && r == currentRow_ && c == currentCol_) option.state |= QStyle::State_HasFocus;
                option.displayAlignment = Qt::AlignVCenter | (it.right ? Qt::AlignRight : Qt::AlignLeft);
                const QRect& rect = option.rect;
                const bool lines = region.intersects(QRect(rect.right(), rect.top(), 1, rect.height())) ||
                                   region.intersects(QRect(rect.left(), rect.bottom(), rect.width() - 1, 1));
                painter_.paint(&painter, option, it.text, backgrounds_[static_cast<std::size_t>(r)], lines);
            }
        }
    }
    painter_.end(&painter);
}

void CellGrid::mousePressed(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y()), col = columnAt(at.x());
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed(row < 0 || col < 0 ? -1 : row, row < 0 || col < 0 ? -1 : col,
                                event->globalPosition().toPoint());
        return;
    }
    pressedRow_ = row;
    pressedCol_ = col;
    if (row >= 0 && col >= 0 && isEnabled()) moveCurrent(row, col);
}

void CellGrid::mouseReleased(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y()), col = columnAt(at.x());
    if (event->button() == Qt::LeftButton && row >= 0 && col >= 0 && row == pressedRow_ && col == pressedCol_)
        emit cellClicked(row, col);
}

void CellGrid::mouseDoubleClicked(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y()), col = columnAt(at.x());
    // A double click off the cell of its first press is a press of its own.
    if (row < 0 || col < 0 || row != pressedRow_ || col != pressedCol_) {
        mousePressed(event);
        return;
    }
    emit cellDoubleClicked(row, col);
}

void CellGrid::moveCurrent(int row, int col) {
    if (row == currentRow_ && col == currentCol_) return;
    updateCell(currentRow_, currentCol_);
    currentRow_ = row;
    currentCol_ = col;
    updateCell(row, col);
    emit currentCellChanged(row, col);
}

// The keys of an item view that selects nothing: the arrows, Home and End (with Control, to the
// first and last row too), Page Up and Page Down (all rows are in view: the first and last row),
// and Copy, which puts the current cell's text on the clipboard.
void CellGrid::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(text(currentRow_, currentCol_));
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    int row = currentRow_, col = currentCol_;
    switch (event->key()) {
        case Qt::Key_Up:
            row = std::max(0, row - 1);
            break;
        case Qt::Key_Down:
            row = std::min(rows_ - 1, row + 1);
            break;
        case Qt::Key_Left:
            col = std::max(0, col - 1);
            break;
        case Qt::Key_Right:
            col = std::min(cols_ - 1, col + 1);
            break;
        case Qt::Key_Home:
            col = 0;
            if (control) row = 0;
            break;
        case Qt::Key_End:
            col = cols_ - 1;
            if (control) row = rows_ - 1;
            break;
        case Qt::Key_PageUp:
            row = 0;
            break;
        case Qt::Key_PageDown:
            row = rows_ - 1;
            break;
        default:
            QFrame::keyPressEvent(event);
            return;
    }
    moveCurrent(row, col);
}

void CellGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    area_->setGeometry(contentsRect());
}

void CellGrid::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    updateCell(currentRow_, currentCol_);
}

void CellGrid::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    updateCell(currentRow_, currentCol_);
}

}  // namespace visor
