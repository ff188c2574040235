#include "ui/bind.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/cell_grid.h"
#include "ui/geometry.h"

namespace visor {

QString Indexed(const char* name, std::size_t index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

namespace {
template <class W>
void SetText(W* w, const std::string& text) {
    const QString q = Q(text);
    if (w->text() != q) w->setText(q);
}
}  // namespace

void Apply(QPushButton* w, const Button& s) {
    SetText(w, s.caption);
    w->setEnabled(s.enabled);
    w->setVisible(s.visible);
}

void Apply(QCheckBox* w, const CheckBox& s) {
    SetText(w, s.caption);
    w->setChecked(s.checked);
    w->setEnabled(s.enabled);
}

void Apply(QLineEdit* w, const TextBox& s) {
    if (s.rect.width > 0 && s.rect.height > 0) {
        const QRect r = PixelRect(s.rect);
        if (w->geometry() != r) w->setGeometry(r);
    }
    // A number is read from the left: a box nobody types in shows the start of a long text.
    if (w->text() != Q(s.text)) {
        w->setText(Q(s.text));
        if (!w->hasFocus()) w->setCursorPosition(0);
    }
    w->setEnabled(s.enabled);
    w->setVisible(s.visible);
}

void GiveFocus(QLineEdit* w) {
    w->setFocus(Qt::OtherFocusReason);
    w->selectAll();
}

void Apply(QLabel* w, const Label& s) {
    // Names from files and text from the line are shown as they are, never read as markup.
    if (w->textFormat() != Qt::PlainText) w->setTextFormat(Qt::PlainText);
    SetText(w, s.caption);
    if (s.colour != COLOUR_BACKGROUND || w->autoFillBackground()) ApplyColour(w, s.colour);
}

void Apply(QGroupBox* w, const Frame& s) {
    const QString title = Q(s.caption);
    if (w->title() != title) w->setTitle(title);
    w->setEnabled(s.enabled);
}

void Apply(QAction* a, const MenuItem& s) {
    SetText(a, s.caption);
    a->setEnabled(s.enabled);
    a->setVisible(s.visible);
    if (s.checked) a->setCheckable(true);
    a->setChecked(s.checked);
    if (!s.checked) a->setCheckable(false);
}

void Apply(QScrollBar* w, const ScrollBar& s) {
    // Only the user's moves reach the core.
    const QSignalBlocker blocker(w);
    if (w->minimum() != s.minimum || w->maximum() != s.maximum) w->setRange(s.minimum, s.maximum);
    if (w->pageStep() != s.largeStep) w->setPageStep(s.largeStep);
    if (w->singleStep() != s.smallStep) w->setSingleStep(s.smallStep);
    if (w->value() != s.value) w->setValue(s.value);
}

bool Apply(QListWidget* w, const std::vector<std::string>& lines, int selected) {
    bool changed = w->count() != static_cast<int>(lines.size());
    for (int i = 0; !changed && i < w->count(); ++i) changed = w->item(i)->text() != Q(lines[i]);
    if (changed) {
        w->clear();
        for (const std::string& line : lines) w->addItem(Q(line));
    }
    const int row = selected >= 0 && selected < w->count() ? selected : -1;
    if (w->currentRow() != row || (row >= 0 && !w->item(row)->isSelected())) w->setCurrentRow(row);
    return changed;
}

void Apply(QComboBox* w, const ComboBox& s) {
    const QSignalBlocker blocker(w);
    bool changed = w->count() != static_cast<int>(s.items.size());
    for (int i = 0; !changed && i < w->count(); ++i) changed = w->itemText(i) != Q(s.items[i]);
    if (changed) {
        w->clear();
        for (const std::string& item : s.items) w->addItem(Q(item));
    }
    const int index = s.listIndex >= 0 && s.listIndex < w->count() ? s.listIndex : -1;
    if (w->currentIndex() != index) w->setCurrentIndex(index);
    w->setEnabled(s.enabled);
}

void ApplyColour(QWidget* w, int colourNumber) {
    const unsigned rgb = PaletteRgb(colourNumber);
    const QColor colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    QPalette pal = w->palette();
    if (w->autoFillBackground() && pal.color(QPalette::Window) == colour) return;
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void ApplyOptions(QRadioButton* const* buttons, const OptionButton* options, std::size_t count) {
    int selected = -1;
    for (std::size_t i = 0; i < count; ++i) {
        SetText(buttons[i], options[i].caption);
        if (options[i].selected && selected < 0) selected = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        QRadioButton* button = buttons[i];
        const bool checked = static_cast<int>(i) == selected;
        if (button->isChecked() == checked) continue;
        const QSignalBlocker blocker(button);
        if (checked) {
            button->setChecked(true);  // unchecks the others of the group
        } else {
            // An exclusive group cannot be emptied by unchecking its checked button.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}

void ApplyColumnWidth(CellGrid* grid, int col, int widthTwips) {
    const int width = TwipsToPixels(widthTwips);
    if (width > 0) grid->setColumnWidth(col, width);
}

void ApplyRowHeight(CellGrid* grid, int row, int heightTwips) {
    // The core's row height leaves out the grid line (its editor placement allows for it); a
    // grid's row includes it.
    if (heightTwips > 0) grid->setRowHeight(row, TwipsToPixels(heightTwips) + 1);
}

void ApplyCell(CellGrid* grid, int row, int col, const std::string& text, int align) {
    grid->setCell(row, col, Q(text), align == ALIGN_RIGHT);
}

void ApplyCurrentCell(CellGrid* grid, int row, int col, int rows, int cols) {
    if (row < 0 || row >= rows || col < 0 || col >= cols) return;
    grid->setCurrentCell(row, col);
}

}  // namespace visor
