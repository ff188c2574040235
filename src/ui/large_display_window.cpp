#include "ui/large_display_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui/bind.h"
#include "ui/digits_label.h"
#include "ui/geometry.h"

namespace visor {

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
    value->setAlphabet(QStringLiteral("0123456789ABCDEF h"));  // decimal, or hexadecimal and " h"
    return value;
}

LargeDisplayWindow::LargeDisplayWindow(LargeDisplay& display, const QString& name, ViewRefresh& views,
                                       QWidget* parent)
    : WindowBase(views, display.controls, display.controls.window, parent, {name}), display_(display) {
    lbD_ = MakeValueLabel(this);

    label2_ = Place(new QLabel(this), "Label2", 0, 1260, 495, 195);
    cbItem_ = Place(new QComboBox(this), "cbItem", 540, 1200, 795, 315);
    label3_ = Place(new QLabel(this), "Label3", 1740, 1260, 555, 255);
    cbPanel_ = Place(new QComboBox(this), "cbPanel", 2340, 1200, 795, 315);
    chkByte_ = Place(new QCheckBox(this), "chkByte", 0, 1560, 735, 255);
    chkHex_ = Place(new QCheckBox(this), "chkHex", 900, 1560, 855, 255);

    // activated: the user's picks only, never the refresh's.
    connectToCore(cbItem_, &QComboBox::activated, [this](int index) { display_.SelectItem(index); });
    connectToCore(cbPanel_, &QComboBox::activated, [this](int index) { display_.SelectPanel(index); });
    // QCheckBox emits clicked for user action but not for setChecked, so ticking the box from code
    // does not call SetByte again.
    connectToCore(chkByte_, &QCheckBox::clicked, [this](bool checked) { display_.SetByte(checked); });
    connectToCore(chkHex_, &QCheckBox::clicked, [this](bool checked) { display_.SetHex(checked); });

    // Comes last because refreshWidgets hands every widget pointer to Apply, and they are null
    // until the lines above set them.
    startRefreshing();
}

// Mostly the value changes, three times a second: the other controls are written only when theirs
// did (or after a widget event, when the base passes no record shown before).
void LargeDisplayWindow::refreshWidgets() {
    const LargeDisplayWindowControls& c = display_.controls;
    const LargeDisplayWindowControls* before = shownBefore();
    lbD_->setDigits(Q(c.lbD.caption));  // in the window's colours: the value has none of its own
    if (!before || !(before->Label2 == c.Label2)) Apply(label2_, c.Label2);
    if (!before || !(before->Label3 == c.Label3)) Apply(label3_, c.Label3);
    if (!before || !(before->cbItem == c.cbItem)) Apply(cbItem_, c.cbItem);
    if (!before || !(before->cbPanel == c.cbPanel)) Apply(cbPanel_, c.cbPanel);
    if (!before || !(before->chkByte == c.chkByte)) Apply(chkByte_, c.chkByte);
    if (!before || !(before->chkHex == c.chkHex)) Apply(chkHex_, c.chkHex);
}

}  // namespace visor
