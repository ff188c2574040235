// The application object: it holds the shared records (settings, panel data) and one object per
// subsystem, wired together. Each Qt window is given the one subsystem object it shows and
// forwards every widget event to one of its operations.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "files/equ_rename.h"
#include "files/equ_symbols.h"
#include "files/memory_images.h"
#include "files/peripheral_form.h"
#include "files/peripheral_status.h"
#include "forms/signal.h"
#include "graphs/graphs_subsystem.h"
#include "link/link_subsystem.h"
#include "link/panel_data.h"
#include "link/slot_task.h"
#include "monitor/main_form.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

constexpr const char* SETTINGS_FILE_NAME = "visor.ini";

// The symbol table, the memory images and the peripheral status, as far as they are built.
struct FilesSubsystem {
    // Not copied: the memory tasks reach the memory through this object.
    FilesSubsystem(const FilesSubsystem&) = delete;
    FilesSubsystem& operator=(const FilesSubsystem&) = delete;
    FilesSubsystem(AppSettings& settings, const PanelData& panelData, Desktop& desktop)
        : peripheral(settings),
          equ(equNames, settings, desktop),
          memory(settings, desktop),
          peripheralForm(peripheral, panelData, desktop) {}
    EquNames equNames;
    PeripheralStatusTask peripheral;
    EquSymbols equ;
    MemoryImages memory;
    // The memory window's requests, served by slots 6, 7 and 8.
    FunctionSlotTask memorySave{[this] { return memory.requests.memSaveRequested; },
                                [this](ExchangeServices& exchange) { memory.SaveMemory(exchange); }};
    FunctionSlotTask memoryRestore{[this] { return memory.requests.memRestoreRequested; },
                                   [this](ExchangeServices& exchange) { memory.RestoreMemory(exchange); }};
    FunctionSlotTask memoryFill{[this] { return memory.requests.memFillRequested; },
                                [this](ExchangeServices& exchange) { memory.FillMemory(exchange); }};
    PeripheralForm peripheralForm;
};

class VisorApp : public MenuCommands {
public:
    // programDirectory: the directory that holds the executable; settingsPath: where visor.ini
    // lives (see files/settings_location.h), beside the executable when not given.
    VisorApp(SerialPort& port, EventLoop& events, Desktop& desktop, std::string programDirectory,
             std::string settingsPath = {});

    // Main window load: centre, load the settings, set up the grids.
    void Start();
    // Closing the main window or "&Salir": save the settings and end at once. With committed
    // edits not written yet, the user first chooses to send them, to end anyway or to go back.
    void Shutdown() override;
    // The end without a question (a signal from the system): LeaveEverythingInOrder, then the
    // process ends at once.
    [[noreturn]] void EndNow();
    // The end a signal from the system asks for: EndNow, after one line on standard error that
    // says which committed edits were not sent (UnsentWritesLine).
    [[noreturn]] void EndOnSignal();
    // "visor: terminado sin enviar ..." naming each pending panel, its controller, address and
    // bytes; empty when nothing is pending.
    std::string UnsentWritesLine() const;
    // What every end does, once: visor.ini saved, the recording closed, the port closed (its lock
    // file gone). Also for an end the program does not choose (the toolkit's exit when its
    // display goes away), which runs no destructor either.
    void LeaveEverythingInOrder();
    // The windows and tasks the main window's menus lead to.
    void AutoSearch() override { link.search.Show(); }
    void ExtractEqus() override;
    void SaveEqus() override;
    void LoadEqus() override;
    void EraseEqus() override;
    void ShowGraph() override { graphs.trend.ShowGraph(); }
    void ShowLargeDisplay(int n) override { graphs.displays.at(n).Show(); }
    void ShowPeripheralStatus() override { files.peripheralForm.Show(); }
    void ShowMemory() override { files.memory.Show(); }
    void ShowTrafficMonitor() override { link.traffic.Show(); }
    // The sinks beside the program (the recording, the publishing, program/program_sinks.h) are
    // built over the application and set these to bring up their windows.
    void ShowRecording() override {
        if (onShowRecording) onShowRecording();
    }
    std::function<void()> onShowRecording;
    void ShowPublishing() override {
        if (onShowPublishing) onShowPublishing();
    }
    std::function<void()> onShowPublishing;
    // The same for the recordings opened again (history/), built beside the application too.
    void OpenHistory() override {
        if (onOpenHistory) onOpenHistory();
    }
    std::function<void()> onOpenHistory;

    void LoadSettings();
    // Writes visor.ini; false (with a line on standard error) when it could not be written.
    bool SaveSettings();
    void SetDefaultSettings();
    std::string settingsPath() const;

    AppSettings settings;
    PanelData panelData{};
    GraphsSubsystem graphs;
    LinkSubsystem link;
    FilesSubsystem files;
    MainForm mainForm;
    // A click in a panel's "Equ" column renames that address.
    EquRenameOnClick equRename{files.equ, mainForm.controls, mainForm.view, mainForm.editing};
    // Announced by LeaveEverythingInOrder, before the port closes: the sinks put their last
    // lines on the disk (the end runs no destructor).
    Signal<> leaving;

private:
    // "Salir" chose to send the pending writes while the loop ran: the loop stops, then the
    // writes go out and the program ends.
    void endAfterWrites();

    Desktop& desktop_;
    std::unique_ptr<Timer> endTimer_;
    bool endWhenIdle_ = false;
    bool leftInOrder_ = false;
    Connection endOnIdle_;
    std::string programDirectory_;
    std::string settingsPath_;
};

}  // namespace visor
