// The peripheral status window "Estado MIRAX en PLC" over the core's PeripheralForm: three
// captions with their answers and "&Cerrar". Its close command ends the status requests.
#pragma once

#include <QWidget>
#include <array>

#include "files/peripheral_form.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QLabel;
class QPushButton;

namespace visor {

class PeripheralWindow : public WindowBase<QWidget, PeripheralWindowControls> {
    Q_OBJECT
public:
    PeripheralWindow(PeripheralForm& peripheral, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { peripheral_.WindowClosed(); }

    PeripheralForm& peripheral_;
    std::array<QLabel*, 3> label1_{};
    QLabel* lbAlfaMsg_ = nullptr;
    QLabel* lbImpMsg_ = nullptr;
    QLabel* lmMaxMemH_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
};

}  // namespace visor
