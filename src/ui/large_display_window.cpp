#include "ui/large_display_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui/bind.h"
#include "ui/digits_label.h"
#include "ui/geometry.h"

namespace visor {

namespace {

QComboBox* MakeList(QWidget* parent, const char* name, const QRect& rect) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(rect);
    list->setEditable(false);
    return list;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& rect) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    return box;
}

}  // namespace

DigitsLabel* MakeValueLabel(QWidget* window) {
    auto* value = new DigitsLabel(window);
    value->setObjectName(QStringLiteral("lbD"));
    value->setGeometry(PixelRect(0, 0, 4635, 1155));
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setLineWidth(1);
    // The widest value, "FFFF h", needs all but a pixel of the room inside the border.
    value->setIndent(0);
    value->setMargin(0);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setFont(MonoFont(LARGE_DIGITS_PIXELS));
    return value;
}

LargeDisplayWindow::LargeDisplayWindow(LargeDisplay& display, const QString& name, ViewRefresh& views,
                                       QWidget* parent)
    : WindowBase(views, display.controls, display.controls.window, parent, {name}), display_(display) {
    lbD_ = MakeValueLabel(this);

    label2_ = MakeLabel(this, "Label2", PixelRect(0, 1260, 495, 195));
    cbItem_ = MakeList(this, "cbItem", PixelRect(540, 1200, 795, 315));
    label3_ = MakeLabel(this, "Label3", PixelRect(1740, 1260, 555, 255));
    cbPanel_ = MakeList(this, "cbPanel", PixelRect(2340, 1200, 795, 315));
    chkByte_ = MakeCheckBox(this, "chkByte", PixelRect(0, 1560, 735, 255));
    chkHex_ = MakeCheckBox(this, "chkHex", PixelRect(900, 1560, 855, 255));

    // activated: the user's picks only, never the refresh's.
    connect(cbItem_, &QComboBox::activated, this,
            [this](int index) { run([this, index] { display_.SelectItem(index); }); });
    connect(cbPanel_, &QComboBox::activated, this,
            [this](int index) { run([this, index] { display_.SelectPanel(index); }); });
    connect(chkByte_, &QCheckBox::clicked, this,
            [this](bool checked) { run([this, checked] { display_.SetByte(checked); }); });
    connect(chkHex_, &QCheckBox::clicked, this,
            [this](bool checked) { run([this, checked] { display_.SetHex(checked); }); });

    startRefreshing();
}

// Mostly the value changes, three times a second: the lists are written only when theirs did.
void LargeDisplayWindow::refreshWidgets() {
    const LargeDisplayControls& c = display_.controls;
    const LargeDisplayControls* before = shownBefore();
    Apply(lbD_, c.lbD);
    Apply(label2_, c.Label2);
    Apply(label3_, c.Label3);
    if (!before || !(before->cbItem == c.cbItem)) Apply(cbItem_, c.cbItem);
    if (!before || !(before->cbPanel == c.cbPanel)) Apply(cbPanel_, c.cbPanel);
    Apply(chkByte_, c.chkByte);
    Apply(chkHex_, c.chkHex);
}

}  // namespace visor
