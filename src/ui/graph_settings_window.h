// The graph settings window "Seteos gráficos" over the core's GraphSettings: the range boxes
// around a small picture of the axes, the period box, and one row per curve with its binding
// list, colour swatch, switches and last value. It is built once and only hidden by its close
// command. Enter in any box and "&Aceptar" apply the range and the period to the trend graph.
#pragma once

#include <QWidget>
#include <array>

#include "graphs/graph_settings.h"
#include "graphs/trend_graph.h"
#include "platform/qt/view_refresh.h"
#include "ui/window_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace visor {

class GraphSettingsWindow : public WindowBase<QWidget, GraphSettingsWindowControls> {
    Q_OBJECT
public:
    GraphSettingsWindow(GraphSettings& settings, TrendGraph& trend, ViewRefresh& views,
                        QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshWidgets() override;
    void closeCommand() override { settings_.Cerrar(); }

    GraphSettings& settings_;
    TrendGraph& trend_;
    std::array<QLineEdit*, 5> boxes_{};  // in GraphSettingsBox order
    QPushButton* cmdAceptarXY_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
    std::array<QComboBox*, CURVE_COUNT> cbBind_{};
    std::array<QLabel*, CURVE_COUNT> lbMuestraColor_{};
    std::array<QCheckBox*, CURVE_COUNT> chkCurvaEnabled_{};
    std::array<QCheckBox*, CURVE_COUNT> chkByte_{};
    std::array<QCheckBox*, CURVE_COUNT> chkHexa_{};
    std::array<QLabel*, CURVE_COUNT> lbValor_{};
};

}  // namespace visor
