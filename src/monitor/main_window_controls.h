// State of the main window's controls: the acquisition buttons, the three panels and the menus.
// Geometry of each control is fixed and lives with the Qt window; what changes lives here.
#pragma once

#include <array>
#include <string>

#include "forms/controls.h"
#include "shared/app_settings.h"

namespace visor {

using PanelGrid = Grid<17, 5>;

// Where the grid and the editor stand inside a panel frame, in twips; the editor's placement
// rules work on these.
constexpr Rect GRID_RECT{60, 1320, 3285, 4155};
constexpr int GRID_ROW_HEIGHT = 225;
constexpr int EDITOR_HEIGHT = 285;

struct PanelControls {
    Button cmdNewDir{"Dirección"};
    Button cmdEnvio{"Enviar"};
    Button cmdCancelarEnvio{"Cancelar", true, false};
    Label lbRx;
    TextBox txtDireccion{"0", false};
    BevelPanel lbId{"0"};
    CheckBox chkAscii{"ASCII"};
    CheckBox chkSigno{"(-)"};
    CheckBox chkHex{"Hex"};
    CheckBox chkHexW{"Hex"};
    PanelGrid grDatos;
    TextBox txtEditDato{"", true, false};
    Button cmdFillByte{"Fill"};
    TextBox txtFillByte{"0"};
    Button cmdFillWord{"Fill"};
    TextBox txtFillWord{"0"};
    bool operator==(const PanelControls&) const = default;
};

struct MainMenus {
    MenuItem mnArchivo{"&Archivo"};
    MenuItem mnEnd{"&Salir"};
    MenuItem mncomunicacion{"&Comunicación"};
    MenuItem mnRecibir{"&Recibir"};
    MenuItem mnDetener{"&Detener", false};
    MenuItem mnRecibirUnaSolaVez{"Recibir una sola ve&z "};
    MenuItem mnSeteosComm{"&Seteos"};
    MenuItem mnPuertoA{"Puerto &A"};
    MenuItem mnPuertob{"Puerto &B"};
    std::array<MenuItem, 6> mnCom{MenuItem{"COM1"}, MenuItem{"COM2"}, MenuItem{"COM3"},
                                  MenuItem{"COM4"}, MenuItem{"COM5"}, MenuItem{"COM6"}};
    MenuItem mnAuto{"Au&tobúsqueda"};
    MenuItem mnTrafico{"Monitor de trá&fico"};
    MenuItem mnGrabarRegistro{"&Grabar registro..."};
    MenuItem mnPublicacion{"Publicación &MQTT..."};
    MenuItem mnEqus{"E&QUs"};
    MenuItem mnExtraerDeArchivo{"E&xtraer de archivo"};
    MenuItem mnSalvaEqus{"&Salvar EQUs"};
    MenuItem mnCargaqus{"&Carga EQUs"};
    MenuItem mnBorrarEqu{"&Borrar EQUs"};
    MenuItem nmGraficos{"Gráfico"};
    MenuItem mnVerGrafico{"Ver &gráfico"};  // Ctrl+G
    std::array<MenuItem, 4> mnVincPnl{MenuItem{"Vinculado panel &1"}, MenuItem{"Vinculado panel &2"},
                                      MenuItem{"Vinculado panel &3"}, MenuItem{"&Propio"}};
    MenuItem mnDispG{"Display grande 1"};
    MenuItem mnDispG2{"Display grande 2"};
    MenuItem mnDispG3{"Display grande 3"};
    MenuItem mnAbrirRegistro{"Abrir registro..."};  // beside the program: recordings read back
    MenuItem mnPerifericos{"Periféricos"};
    MenuItem mnMirax{"MIRAX (Alfanumérico)"};
    MenuItem mnMemoria{"&Memoria"};
    MenuItem mnPopup1{"PopUp1", true, false, false};
    MenuItem mnMarcar{"Marcar"};
    bool operator==(const MainMenus&) const = default;
};

struct MainWindowControls {
    std::string caption = "Visor para Windows";
    // Shown once the start-up is done.
    WindowState window{true, false, false, Rect{1260, 1755, 10230, 6570}};
    Button cmdRecibir{"Recibir"};
    Button cmdDetener{"Detener", false};
    // Ticked by design: the defaults keep panelEnabled at -1 because ticking them changes nothing.
    std::array<CheckBox, PANEL_COUNT> chkPanelEnabled{CheckBox{"Activado", true}, CheckBox{"Activado", true},
                                                      CheckBox{"Activado", true}};
    std::array<Frame, PANEL_COUNT> frPanel1{Frame{"Panel 1"}, Frame{"Panel 2"}, Frame{"Panel 3"}};
    std::array<PanelControls, PANEL_COUNT> panels;
    MainMenus menus;
    // The grids' context menu pops up at the pointer.
    Command popupMenu{};
    bool operator==(const MainWindowControls&) const = default;
};

}  // namespace visor
