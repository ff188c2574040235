// The memory window "Memoria" over the core's MemoryImages: the request buttons, the region and
// panel choices, the fill value boxes and the progress of the running task. Every widget event
// goes to one MemoryImages operation; its close command closes the window in the core, which
// stops a running save at its next block.
#pragma once

#include <QWidget>
#include <array>

#include "files/memory_images.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace visor {

class MemoryWindow : public WindowBase<QWidget, MemoryWindowControls> {
    Q_OBJECT
public:
    MemoryWindow(MemoryImages& memory, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { memory_.WindowClosed(); }

    MemoryImages& memory_;

    QGroupBox* frMem_ = nullptr;
    QPushButton* cmdSalvar_ = nullptr;
    QPushButton* cmdRecuperar_ = nullptr;
    QPushButton* cmdBorrar_ = nullptr;
    QPushButton* opMemL_ = nullptr;
    QPushButton* opMemH_ = nullptr;
    std::array<QPushButton*, 3> opPanel_{};
    std::array<QLineEdit*, 3> txtMemVal_{};
    QProgressBar* gauge1_ = nullptr;
    QLabel* lbProc_ = nullptr;
    QLabel* lbProgreso_ = nullptr;
    QLabel* lbErrores_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
    QPushButton* cmdSalir_ = nullptr;
};

// A progress gauge's range and value; a value past the maximum shows it full.
void Apply(QProgressBar* w, const Gauge& s);

}  // namespace visor
