// The trend graph window "Gráfico" over the core's TrendGraph: the black drawing area with its
// two scale strips (picture boxes the core draws on), the buttons, the X and Y spin frames with
// GOTO, the switches, the coordinate read-out and the floating coordinate box. Every widget event
// goes to one TrendGraph operation; the zoom rectangle and the crosshair float above the drawing.
#pragma once

#include <QWidget>
#include <array>

#include "graphs/trend_graph.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace visor {

class PictureBox;

class GraphWindow : public WindowBase<QWidget, GraphWindowControls> {
    Q_OBJECT
public:
    GraphWindow(TrendGraph& trend, ViewRefresh& views, QWidget* parent = nullptr);
    ~GraphWindow() override;

    PictureBox* drawingArea() const { return picGr_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void refreshWidgets() override;
    void closeCommand() override { trend_.Close(); }

    TrendGraph& trend_;
    PictureBox* picScaleV_ = nullptr;
    PictureBox* picGr_ = nullptr;
    PictureBox* picScaleH_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* lbInd_ = nullptr;
    QLabel* lbXY_ = nullptr;
    QPushButton* cmdSetG_ = nullptr;
    QPushButton* cmdRedibujar_ = nullptr;
    QPushButton* cmdZoomBack_ = nullptr;
    QPushButton* cmdBorrarGrafico_ = nullptr;
    QPushButton* cmdExportar_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLineEdit* txtGoto_ = nullptr;
    QCheckBox* chkAutoShift_ = nullptr;
    QCheckBox* chkEjes_ = nullptr;
    QCheckBox* chkViewXYBox_ = nullptr;
    QCheckBox* chkNuevoX_ = nullptr;
    QCheckBox* chkAutoCentr_ = nullptr;
};

}  // namespace visor
