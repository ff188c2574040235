// The automatic search window "Autobúsqueda" over the core's ControllerSearch: the speeds to try,
// the result list, the identifier and speed being probed, and the three buttons. Every widget
// event goes to one ControllerSearch operation; its close command ends the search.
#pragma once

#include <QWidget>
#include <array>

#include "link/auto_search.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace visor {

class AutoSearchWindow : public WindowBase<QWidget, AutoSearchWindowControls> {
    Q_OBJECT
public:
    AutoSearchWindow(ControllerSearch& search, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { search_.WindowClosed(); }

    ControllerSearch& search_;
    QGroupBox* frame3D1_ = nullptr;
    std::array<QCheckBox*, SEARCH_SPEED_COUNT> chkBaudios_{};
    QListWidget* lstRta_ = nullptr;
    QLabel* lbId_ = nullptr;
    QLabel* lbBaud_ = nullptr;
    QPushButton* cmdReiniciar_ = nullptr;
    QPushButton* cmdContinuar_ = nullptr;
    QPushButton* cmdSalir_ = nullptr;
};

}  // namespace visor
