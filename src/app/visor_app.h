// The application object: it holds the shared records (settings, panel data) and one object per
// subsystem, wired together. Each Qt window is given the one subsystem object it shows and
// forwards every widget event to one of its operations.
#pragma once

#include <string>

#include "files/app_settings.h"
#include "files/equ_names.h"
#include "files/peripheral_status.h"
#include "graphs/graphs_subsystem.h"
#include "link/link_subsystem.h"
#include "link/panel_data.h"
#include "monitor/monitor.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace visor {

constexpr const char* SETTINGS_FILE_NAME = "visor.ini";

// The symbol table and the peripheral status, as far as they are built.
struct FilesSubsystem {
    explicit FilesSubsystem(const AppSettings& settings) : peripheral(settings) {}
    EquNames equNames;
    PeripheralStatusTask peripheral;
};

class VisorApp : public MenuCommands {
public:
    // programDirectory: the directory that holds the executable, where visor.ini lives.
    VisorApp(SerialPort& port, EventLoop& events, Desktop& desktop, std::string programDirectory);

    // Main window load: centre, load the settings, set up the grids.
    void Start();
    // Closing the main window or "&Salir": save the settings and end at once.
    void Shutdown() override;
    // The windows and tasks the main window's menus lead to.
    void AutoSearch() override {}
    void ExtractEqus() override {}
    void SaveEqus() override {}
    void LoadEqus() override {}
    void ClearEqus() override {}
    void ShowGraph() override { graphs.trend.ShowGraph(); }
    void ShowLargeDisplay(int) override {}
    void ShowPeripheralStatus() override {}
    void ShowMemory() override {}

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
    Monitor monitor;

private:
    Desktop& desktop_;
    std::string programDirectory_;
};

}  // namespace visor
