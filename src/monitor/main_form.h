// The main window's subsystem: the window state, the three panels' view, editing and addressing,
// and one named operation for every user action in the main controls. It listens to the
// acquisition (lamps, the reception controls, redrawing what was received) and to the port
// control (the port menu items), so neither of them knows the controls.
#pragma once

#include <string>
#include <vector>

#include "forms/signal.h"
#include "link/acquisition.h"
#include "link/panel_data.h"
#include "link/port_control.h"
#include "monitor/graph_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_addressing.h"
#include "monitor/panel_editing.h"
#include "monitor/panel_layout.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

// What the main window's menus ask of the rest of the program: the end, and the windows and
// tasks of the other subsystems.
class MenuCommands {
public:
    virtual ~MenuCommands() = default;
    // Closing the main window or "&Salir"; does not return.
    virtual void Shutdown() = 0;
    virtual void AutoSearch() = 0;             // "Au&tobúsqueda"
    virtual void ExtractEqus() = 0;            // "E&xtraer de archivo"
    virtual void SaveEqus() = 0;               // "&Salvar EQUs"
    virtual void LoadEqus() = 0;               // "&Carga EQUs"
    virtual void EraseEqus() = 0;              // "&Borrar EQUs"
    virtual void ShowGraph() = 0;              // "Ver &gráfico"
    virtual void ShowLargeDisplay(int n) = 0;  // "Display grande 1".."3", n = 0..2
    virtual void ShowPeripheralStatus() = 0;   // "MIRAX (Alfanumérico)"
    virtual void ShowMemory() = 0;             // "&Memoria"
    virtual void ShowTrafficMonitor() = 0;     // "Monitor de trá&fico"
    virtual void ShowRecording() = 0;          // "&Grabar registro..."
    virtual void ShowPublishing() = 0;         // "Publicación &MQTT..."
    virtual void OpenHistory() = 0;            // "Abrir registro..."
};

class MainForm {
public:
    MainForm(AppSettings& settings, PanelData& panelData, const EquNames& equNames, GraphLinkState& graph,
             Acquisition& acquisition, PortControl& port, MenuCommands& menus, Desktop& desktop);
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // The main window's user actions.
    void Recibir() { acquisition_.RunAcquisition(); }
    void Detener() { acquisition_.RequestStop(); }
    void RecibirUnaSolaVez() { acquisition_.RunSinglePass(); }
    void Seteos() { port_.ShowSettingsDialog(); }
    void PuertoA() { port_.SelectProfileA(); }
    void PuertoB() { port_.SelectProfileB(); }
    void SelectCom(int n) { port_.SelectComPort(n); }
    void Salir() { menus_.Shutdown(); }
    void Autobusqueda() { menus_.AutoSearch(); }
    void ExtraerDeArchivo() { menus_.ExtractEqus(); }
    void SalvaEqus() { menus_.SaveEqus(); }
    void CargaEqus() { menus_.LoadEqus(); }
    void EraseEqus() { menus_.EraseEqus(); }
    void VerGrafico() { menus_.ShowGraph(); }
    void DisplayGrande(int n) { menus_.ShowLargeDisplay(n); }
    void Mirax() { menus_.ShowPeripheralStatus(); }
    void Memoria() { menus_.ShowMemory(); }
    void MonitorDeTrafico() { menus_.ShowTrafficMonitor(); }
    void GrabarRegistro() { menus_.ShowRecording(); }
    void PublicacionMqtt() { menus_.ShowPublishing(); }
    void AbrirRegistro() { menus_.OpenHistory(); }
    // "Activado" clicked or set by the loader.
    void SetPanelEnabled(int panel, bool checked);
    void SetDisplayOption(int panel, DisplayOption option, bool checked) {
        view.SetDisplayOption(panel, option, checked);
    }
    // The grid's current cell moved (a click or the keyboard).
    void GridCellChanged(int panel, int row, int col) { editing.SelectCell(panel, row, col); }
    void GridClicked(int panel, int row, int col);
    void GridDoubleClicked(int panel, int row, int col);
    void GridRightButtonDown(int panel, int row, int col) {
        addressing.GridMouseDown(panel, MOUSE_RIGHT, row, col);
    }

    MainWindowControls controls;
    RowMarks rowMarked{};
    PanelView view;
    PanelEditing editing;
    PanelAddressing addressing;

private:
    void acquisitionStateChanged(const AcquisitionState& state);
    void blockExchanged(int source, bool valid);
    // While nothing is on the line, a panel's lamp is yellow exactly while it holds a committed
    // write: lit by the commit, out once the write is sent or dropped.
    void showHeldWrites();
    void portSelected(int n);

    AppSettings& settings_;
    Acquisition& acquisition_;
    PortControl& port_;
    MenuCommands& menus_;
    bool loopRunning_ = false;
    std::vector<Connection> connections_;
};

}  // namespace visor
