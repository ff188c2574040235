// A large display window (frmNG, frmNG2 or frmNG3) over the core's LargeDisplay: the value in big
// monospace digits, the item and panel lists and the "Byte" and "HEX" boxes. The core's timer
// writes the value; the window only shows it.
#pragma once

#include <QString>
#include <QWidget>

#include "graphs/large_display.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace visor {

// 63.75 points at 96 dots per inch.
constexpr int LARGE_DIGITS_PIXELS = 85;

class DigitsLabel;
// The label of the value, lbD, placed and set up as the window has it.
DigitsLabel* MakeValueLabel(QWidget* window);

class LargeDisplayWindow : public WindowBase<QWidget, LargeDisplayWindowControls> {
    Q_OBJECT
public:
    // `name`: the window's name, "frmNG", "frmNG2" or "frmNG3".
    LargeDisplayWindow(LargeDisplay& display, const QString& name, ViewRefresh& views,
                       QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { display_.Close(); }

    LargeDisplay& display_;
    DigitsLabel* lbD_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QComboBox* cbItem_ = nullptr;
    QComboBox* cbPanel_ = nullptr;
    QCheckBox* chkByte_ = nullptr;
    QCheckBox* chkHex_ = nullptr;
};

}  // namespace visor
