// The serial settings dialog "Comunicación Serie". Every widget event goes to one PortControl
// operation; the window base copies port.controls back into the widgets and shows the dialog
// modally while the core says it is visible. Its close command goes to the port control.
#pragma once

#include <QWidget>
#include <array>

#include "link/port_control.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace visor {

class ComPlcWindow : public WindowBase<QWidget, ComPlcWindowControls> {
    Q_OBJECT
public:
    ComPlcWindow(PortControl& port, ViewRefresh& views, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <std::size_t N>
    using Options = std::array<QRadioButton*, N>;

    void refreshWidgets() override;
    void closeCommand() override { port_.WindowClosed(); }

    PortControl& port_;

    Options<6> opComm_{};
    Options<4> opBaudios_{};
    Options<2> opPalabra_{};
    Options<2> opStopBit_{};
    Options<2> opDTR_{};
    Options<4> opParidad_{};
    QLabel* lbDelay_ = nullptr;
    QLabel* lbTimeOut_ = nullptr;
    QScrollBar* adjDelay_ = nullptr;
    QScrollBar* adjTimeOut_ = nullptr;
    QPushButton* cmdAceptar_ = nullptr;
    QLabel* label1_ = nullptr;
};

}  // namespace visor
