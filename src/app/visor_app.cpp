#include "app/visor_app.h"

#include <algorithm>
#include <cstdio>

#include "app/center_form.h"
#include "files/settings_file.h"
#include "monitor/text_rules.h"

namespace visor {

VisorApp::VisorApp(SerialPort& serialPort, EventLoop& events, Desktop& desktop, std::string programDirectory)
    : link(serialPort, events, desktop),
      port(link, errorLog, window.menus, events, desktop),
      message(events, desktop),
      view(settings, panelData, rowMarked, window, equNames, graph),
      acquisition(link, settings, panelData, window, view, graph, message, errorLog, events),
      editing(settings, panelData, window, view, desktop),
      addressing(settings, window, view, rowMarked, graph, desktop),
      events_(events),
      desktop_(desktop),
      programDirectory_(std::move(programDirectory)) {
    editing.panelCommitted = [this](int p) { acquisition.PanelCommitted(p); };
    tmrAdq_ = events_.createTimer([this] { graph.graphSampleDue = true; });
}

std::string VisorApp::settingsPath() const { return programDirectory_ + "/" + SETTINGS_FILE_NAME; }

void VisorApp::Start() {
    CenterForm(window.rect, desktop_);
    LoadSettings();
    view.InitGrids();
    // The grid set-up writes byte addresses; a panel restored in the word region shows its word
    // numbers instead.
    for (int p = 0; p < PANEL_COUNT; ++p) view.FillAddressColumn(p);
}

void VisorApp::Shutdown() {
    SaveSettings();
    desktop_.terminate();
}

namespace {

std::int16_t clampTo(std::int16_t value, int low, int high) {
    return static_cast<std::int16_t>(std::clamp<int>(value, low, high));
}

// Values a damaged or hand-edited file may hold that no control or request can carry.
void sanitizeLoaded(AppSettings& s) {
    for (int p = 0; p < PANEL_COUNT; ++p) {
        // An edit does not survive a restart: a pending write would send bytes that were never saved.
        s.panelMode[p] = MODE_IDLE;
        s.panelStation[p] = clampTo(s.panelStation[p], 1, 255);
        s.panelBase[p] = clampTo(s.panelBase[p], 0, MAX_PANEL_BASE);
    }
    s.delayExtraMs = clampTo(s.delayExtraMs, -150, 400);
    s.timeoutExtraMs = clampTo(s.timeoutExtraMs, -150, 400);
}

}  // namespace

void VisorApp::LoadSettings() {
    // The graph always starts with its fixed period.
    tmrAdq_->setInterval(GRAPH_TIMER_START_MS);

    const std::string path = settingsPath();
    std::optional<AppSettings> loaded;
    if (FileExists(path)) {
        if (auto bytes = ReadWholeFile(path)) loaded = DecodeSettings(*bytes);
        if (!loaded) std::fprintf(stderr, "visor: %s está dañado; se usan los valores por defecto\n", path.c_str());
    }
    if (!loaded) {
        SetDefaultSettings();
        return;
    }
    settings = *loaded;
    sanitizeLoaded(settings);

    LinkSettings& ls = link.settings;
    ls.comPort = settings.comPort;
    ls.baudRate = settings.baudRate;
    ls.stopBits = settings.stopBits;
    ls.dataBits = settings.dataBits;
    ls.parity = settings.parity.substr(0, 1);
    ls.delayExtraMs = settings.delayExtraMs;
    ls.timeoutExtraMs = settings.timeoutExtraMs;
    port.SelectComPort(ls.comPort);

    for (int p = 0; p < PANEL_COUNT; ++p) {
        addressing.SetAddressText(p, Decimal(settings.panelBase[p]));
        window.panels[p].lbId.caption = Decimal(settings.panelStation[p]);
        const bool enabled = settings.panelEnabled[p] != 0;
        if (window.chkPanelEnabled[p].checked != enabled) SetPanelEnabled(p, enabled);
    }
}

void VisorApp::SetDefaultSettings() {
    link.frame.frameFormat = 1;
    link.frame.plcId = 1;
    for (int p = 0; p < PANEL_COUNT; ++p) {
        settings.panelEnabled[p] = -1;
        settings.panelMode[p] = MODE_IDLE;
        if (!window.chkPanelEnabled[p].checked) SetPanelEnabled(p, true);
        settings.panelStation[p] = 1;
        window.panels[p].lbId.caption = "1";
        settings.panelSpare[p] = 0;
        settings.panelFrameKind[p] = 1;
        settings.panelBase[p] = 0;
        addressing.SetAddressText(p, "0");
    }
    settings.lastFileName = "*.equ";
    settings.lastDirectory = programDirectory_ + "/";
    LinkSettings& ls = link.settings;
    ls.comPort = 2;
    ls.baudRate = 4800;
    ls.stopBits = 2;
    ls.dataBits = 8;
    ls.parity = "e";
}

bool VisorApp::SaveSettings() {
    const LinkSettings& ls = link.settings;
    settings.comPort = ls.comPort;
    settings.baudRate = ls.baudRate;
    settings.stopBits = ls.stopBits;
    settings.dataBits = ls.dataBits;
    settings.parity = ls.parity;
    settings.delayExtraMs = ls.delayExtraMs;
    settings.timeoutExtraMs = ls.timeoutExtraMs;
    std::string error;
    const std::string path = settingsPath();
    if (!WriteRecordReplacing(path, EncodeSettings(settings), error)) {
        std::fprintf(stderr, "visor: no se pudo guardar %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void VisorApp::SetPanelEnabled(int panel, bool checked) {
    window.chkPanelEnabled[panel].checked = checked;
    window.frPanel1[panel].enabled = checked;
    settings.panelEnabled[panel] = checked ? 1 : 0;
}

}  // namespace visor
