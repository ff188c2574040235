#include "app/visor_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "files/settings_file.h"
#include "files/settings_location.h"
#include "forms/text_rules.h"
#include "platform/stored_files.h"
#include "shared/center_form.h"

namespace visor {

VisorApp::VisorApp(SerialPort& serialPort, EventLoop& events, Desktop& desktop, std::string programDirectory,
                   std::string settingsPath)
    : graphs(events, desktop, settings),
      link(serialPort, events, desktop, settings, panelData, graphs.message),
      files(settings, panelData, desktop),
      mainForm(settings, panelData, files.equNames, graphs.graph, link.acquisition, link.port, *this,
               desktop),
      desktop_(desktop),
      programDirectory_(std::move(programDirectory)),
      settingsPath_(settingsPath.empty() ? programDirectory_ + "/" + SETTINGS_FILE_NAME
                                         : std::move(settingsPath)) {
    link.acquisition.setSlotTask(SLOT_GRAPH_OWN, &graphs.channel);
    link.acquisition.setSlotTask(SLOT_PERIPHERAL, &files.peripheral);
    link.acquisition.setSlotTask(SLOT_SEARCH, &link.search);
    link.acquisition.setSlotTask(SLOT_MEMORY_SAVE, &files.memorySave);
    link.acquisition.setSlotTask(SLOT_MEMORY_RESTORE, &files.memoryRestore);
    link.acquisition.setSlotTask(SLOT_MEMORY_FILL, &files.memoryFill);
    files.peripheralForm.connectTo(mainForm.view);
    // Ticks from the event loop itself, once the loop that "Salir" stopped has returned.
    endTimer_ = events.createTimer([this] { endAfterWrites(); });
    endOnIdle_ = link.acquisition.stateChanged.connect([this](const AcquisitionState&) {
        if (endWhenIdle_ && link.acquisition.isIdle()) endTimer_->setInterval(1);
    });
    graphs.ConnectGraph(mainForm.view, mainForm.controls, panelData, link.acquisition);
}

std::string VisorApp::settingsPath() const { return settingsPath_; }

void VisorApp::Start() {
    CenterForm(mainForm.controls.window.rect, desktop_);
    LoadSettings();
    mainForm.view.InitGrids();
    // The grid set-up writes byte addresses; a panel restored in the word region shows its word
    // numbers instead.
    for (int p = 0; p < PANEL_COUNT; ++p) mainForm.view.FillAddressColumn(p);
    mainForm.controls.window.visible = true;
}

namespace {

std::string PendingWritesQuestion(const std::vector<int>& panels) {
    std::string names;
    for (int p : panels) names += (names.empty() ? "" : ", ") + std::to_string(p + 1);
    return std::string(panels.size() == 1 ? "El panel " + names + " tiene un envío pendiente"
                                          : "Los paneles " + names + " tienen envíos pendientes") +
           ".\r\n¿Enviar antes de salir?\r\n\r\nSí: enviar y salir. No: salir sin enviar. Cancelar: volver.";
}

}  // namespace

void VisorApp::Shutdown() {
    for (;;) {
        const std::vector<int> pending = link.acquisition.PendingWrites();
        if (pending.empty()) EndNow();
        const Answer answer =
            desktop_.choiceBox(PendingWritesQuestion(pending), MB_ICON_QUESTION, "Salir", Answer::Yes);
        if (answer == Answer::Cancel) return;
        if (answer == Answer::No) EndNow();
        if (!link.acquisition.isIdle()) break;
        // A write the controller did not confirm stays pending, and the question comes again.
        link.acquisition.WritePendingNow();
    }
    // Inside the loop's wait: it stops, and the writes go out once it has.
    endWhenIdle_ = true;
    link.acquisition.RequestStop();
}

void VisorApp::endAfterWrites() {
    endTimer_->setInterval(0);
    endWhenIdle_ = false;
    link.acquisition.WritePendingNow();
    Shutdown();  // ends, or asks again for what was not confirmed
}

std::string VisorApp::UnsentWritesLine() const {
    const std::vector<int> pending = link.acquisition.PendingWrites();
    if (pending.empty()) return {};
    std::string line = pending.size() == 1
                           ? "visor: terminado sin enviar el envío pendiente del panel "
                           : "visor: terminado sin enviar los envíos pendientes de los paneles ";
    const char* const digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const int p = pending[i];
        const HeldWrite write = link.acquisition.heldWrite(p);
        if (i > 0) line += i + 1 == pending.size() ? " y " : ", ";
        line += std::to_string(p + 1) + " (Id " + std::to_string(write.plcId) + ", dirección " +
                std::to_string(write.block * 16) + ":";
        for (const std::int16_t byte : write.data) {
            line += ' ';
            line += digits[(byte >> 4) & 0xF];
            line += digits[byte & 0xF];
        }
        line += ')';
    }
    return line;
}

void VisorApp::EndOnSignal() {
    const std::string unsent = UnsentWritesLine();
    if (!unsent.empty()) std::fprintf(stderr, "%s\n", unsent.c_str());
    EndNow();
}

void VisorApp::EndNow() {
    LeaveEverythingInOrder();
    desktop_.terminate();
    std::abort();  // not reached: the desktop ends the process (the compiler cannot see through it)
}

void VisorApp::LeaveEverythingInOrder() {
    if (leftInOrder_) return;
    leftInOrder_ = true;
    SaveSettings();
    leaving();
    // Ending skips every destructor: without the close the port's lock file stays behind, naming a
    // process that is gone. Also inside an exchange, which never resumes after the end.
    SerialPort& serial = link.frames.port();
    if (serial.isOpen()) serial.close();
}

void VisorApp::ExtractEqus() {
    if (!files.equ.ExtractEqus()) return;
    for (int p = 0; p < PANEL_COUNT; ++p) mainForm.view.FillEquColumn(p);
}

void VisorApp::SaveEqus() { files.equ.SaveEquFile(); }

void VisorApp::LoadEqus() {
    if (!files.equ.LoadEquFile()) return;
    for (int p = 0; p < PANEL_COUNT; ++p) {
        mainForm.view.FillEquColumn(p);
        mainForm.view.RefreshBindingLists(p);
    }
}

// The grids keep showing the old names until their next refresh.
void VisorApp::EraseEqus() { files.equ.EraseEqus(); }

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
    // The graph always starts with its fixed view and period, and every binding list with
    // "0".."15", the first entry picked.
    graphs.graph.SetStartValues();
    graphs.tmrAdq().setInterval(GRAPH_TIMER_START_MS);
    graphs.graphSettings.FillBindingLists();

    const std::string path = settingsPath();
    std::optional<AppSettings> loaded;
    if (FileExists(path)) {
        if (auto bytes = ReadWholeFile(path)) loaded = DecodeSettings(*bytes);
        if (!loaded)
            std::fprintf(stderr, "visor: %s está dañado; se usan los valores por defecto\n", path.c_str());
    }
    if (!loaded) {
        SetDefaultSettings();
        return;
    }
    settings = *loaded;
    sanitizeLoaded(settings);

    LoadLinkSettings(settings, link.frames.settings);
    link.port.SelectComPort(link.frames.settings.comPort);

    for (int p = 0; p < PANEL_COUNT; ++p) {
        mainForm.addressing.SetAddressText(p, Decimal(settings.panelBase[p]));
        mainForm.controls.panels[p].lbId.caption = Decimal(settings.panelStation[p]);
        const bool enabled = settings.panelEnabled[p] != 0;
        if (mainForm.controls.chkPanelEnabled[p].checked != enabled) mainForm.SetPanelEnabled(p, enabled);
    }
}

void VisorApp::SetDefaultSettings() {
    link.frames.frame.frameFormat = 1;
    link.frames.frame.plcId = 1;
    const AppSettings defaults = DefaultSettings(programDirectory_);
    for (int p = 0; p < PANEL_COUNT; ++p) {
        settings.panelEnabled[p] = defaults.panelEnabled[p];
        settings.panelMode[p] = defaults.panelMode[p];
        if (!mainForm.controls.chkPanelEnabled[p].checked) mainForm.SetPanelEnabled(p, true);
        settings.panelStation[p] = defaults.panelStation[p];
        mainForm.controls.panels[p].lbId.caption = Decimal(defaults.panelStation[p]);
        settings.panelSpare[p] = defaults.panelSpare[p];
        settings.panelFrameKind[p] = defaults.panelFrameKind[p];
        settings.panelBase[p] = defaults.panelBase[p];
        mainForm.addressing.SetAddressText(p, Decimal(defaults.panelBase[p]));
    }
    settings.lastFileName = defaults.lastFileName;
    settings.lastDirectory = defaults.lastDirectory;
    // The extra pause and timeout stay as they are.
    AppSettings line = defaults;
    line.delayExtraMs = link.frames.settings.delayExtraMs;
    line.timeoutExtraMs = link.frames.settings.timeoutExtraMs;
    LoadLinkSettings(line, link.frames.settings);
}

bool VisorApp::SaveSettings() {
    StoreLinkSettings(link.frames.settings, settings);
    std::string error;
    const std::string path = settingsPath();
    // The user's configuration folder may not exist yet; the program's own folder always does.
    if (path != programDirectory_ + "/" + SETTINGS_FILE_NAME)
        MakeDirectories(path.substr(0, path.find_last_of('/')));
    if (!WriteRecordReplacing(path, EncodeSettings(settings), error)) {
        std::fprintf(stderr, "visor: no se pudo guardar %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace visor
