#include "monitor/main_form.h"

namespace visor {

MainForm::MainForm(AppSettings& settings, PanelData& panelData, const EquNames& equNames,
                   GraphLinkState& graph, Acquisition& acquisition, PortControl& port, MenuCommands& menus,
                   Desktop& desktop)
    : view(settings, panelData, rowMarked, controls, equNames),
      editing(settings, panelData, controls, view, acquisition, desktop),
      addressing(settings, controls, view, rowMarked, graph, desktop),
      settings_(settings),
      acquisition_(acquisition),
      port_(port),
      menus_(menus) {
    connections_.push_back(
        acquisition_.stateChanged.connect([this](const AcquisitionState& s) { acquisitionStateChanged(s); }));
    connections_.push_back(
        acquisition_.blockExchanged.connect([this](int s, bool valid) { blockExchanged(s, valid); }));
    // The panels are drawn from their readings; the peripheral status from its bytes.
    connections_.push_back(acquisition_.sourceReceived.connect([this](int s) {
        if (s >= PANEL_COUNT) view.RefreshSource(s);
    }));
    connections_.push_back(
        acquisition_.panelExchanged.connect([this](const PanelExchange& e) { view.PanelExchanged(e); }));
    connections_.push_back(editing.modeChanged.connect([this](int) { showHeldWrites(); }));
    connections_.push_back(port_.portSelected.connect([this](int n) { portSelected(n); }));
}

void MainForm::SetPanelEnabled(int panel, bool checked) {
    controls.chkPanelEnabled[panel].checked = checked;
    controls.frPanel1[panel].enabled = checked;
    settings_.panelEnabled[panel] = checked ? 1 : 0;
}

void MainForm::GridClicked(int panel, int row, int col) {
    editing.SelectCell(panel, row, col);
    editing.GridClick(panel);
}

void MainForm::GridDoubleClicked(int panel, int row, int col) {
    editing.SelectCell(panel, row, col);
    editing.GridDoubleClick(panel);
}

void MainForm::acquisitionStateChanged(const AcquisitionState& state) {
    const bool recibir = !state.running && !state.immediateWrite;
    // The lamps go back to the background when a loop ends.
    const bool loopEnded = loopRunning_ && !state.running;
    loopRunning_ = state.running;
    controls.menus.mnRecibir.enabled = recibir;
    controls.cmdRecibir.enabled = recibir;
    controls.menus.mnDetener.enabled = state.running;
    controls.cmdDetener.enabled = state.running;
    if (loopEnded)
        for (auto& panel : controls.panels) panel.lbRx.colour = COLOUR_BACKGROUND;
    // A committed edit that the stopped loop did not write yet shows on its lamp until it is sent.
    showHeldWrites();
}

void MainForm::showHeldWrites() {
    if (!acquisition_.isIdle()) return;
    for (int p = 0; p < PANEL_COUNT; ++p) {
        auto& lamp = controls.panels[p].lbRx.colour;
        if (settings_.panelMode[p] == MODE_WRITE_PENDING)
            lamp = COLOUR_YELLOW;
        else if (lamp == COLOUR_YELLOW)
            lamp = COLOUR_BACKGROUND;
    }
}

// Only the panel exchanged last has its lamp lit.
void MainForm::blockExchanged(int source, bool valid) {
    if (source < 0 || source >= PANEL_COUNT) return;
    for (auto& panel : controls.panels) panel.lbRx.colour = COLOUR_BACKGROUND;
    controls.panels[source].lbRx.colour = valid ? COLOUR_LIGHT_GREEN : COLOUR_LIGHT_RED;
}

void MainForm::portSelected(int n) {
    for (std::size_t k = 0; k < controls.menus.mnCom.size(); ++k)
        controls.menus.mnCom[k].checked = static_cast<int>(k) + 1 == n;
}

}  // namespace visor
