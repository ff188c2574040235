// The window "Registro" over the core's HistoryForm: the trend graph's black drawing area and
// scale strips (picture boxes the core draws on), the eight curve lists in the curves' colours,
// the buttons, the switches, the read-out, the floating coordinate box, the graph's Y and X frames
// of spin buttons below the picture with its GOTO and a time to go to, and the status line with
// the reading's progress bar and "Cancelar". Every widget event goes to one HistoryForm operation.
#pragma once

#include <QWidget>
#include <array>

#include "history/history_form.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace visor {

class PictureBox;

class HistoryWindow : public WindowBase<QWidget, HistoryWindowControls> {
    Q_OBJECT
public:
    HistoryWindow(HistoryForm& history, ViewRefresh& views, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    PictureBox* drawingArea() const { return picGr_; }
    // The drawing with its strips, as the window shows them.
    QImage picture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void refreshWidgets() override;
    void closeCommand() override { history_.Close(); }
    void savePicture();

    HistoryForm& history_;
    PictureBox* picScaleV_ = nullptr;
    PictureBox* picGr_ = nullptr;
    PictureBox* picScaleH_ = nullptr;
    QLabel* corner_ = nullptr;
    QLabel* lbInd_ = nullptr;
    QLabel* lbXY_ = nullptr;
    QPushButton* cmdAbrir_ = nullptr;
    QPushButton* cmdTodo_ = nullptr;
    QPushButton* cmdZoomBack_ = nullptr;
    QPushButton* cmdExportar_ = nullptr;
    QCheckBox* chkAutoShift_ = nullptr;
    QCheckBox* chkEjes_ = nullptr;
    QCheckBox* chkViewXYBox_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLineEdit* txtGoto_ = nullptr;
    QLineEdit* txtIrA_ = nullptr;
    std::array<QComboBox*, HISTORY_CURVE_COUNT> cboCurva_{};
    QLabel* lbEstado_ = nullptr;
    QProgressBar* prgLectura_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
};

}  // namespace visor
