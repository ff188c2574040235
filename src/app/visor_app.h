// The application object: it holds the shared records (settings, link, panel data, window state)
// and the components that work on them, wired together. The Qt windows hold one VisorApp and forward
// every widget event to one of its operations.
#pragma once

#include <memory>
#include <string>

#include "files/app_settings.h"
#include "graphs/graph_link.h"
#include "graphs/message_window.h"
#include "link/acquisition.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "link/port_control.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_addressing.h"
#include "monitor/panel_data.h"
#include "monitor/panel_editing.h"
#include "monitor/panel_view.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace visor {

constexpr const char* SETTINGS_FILE_NAME = "visor.ini";
constexpr int GRAPH_TIMER_START_MS = 1000;

class VisorApp {
public:
    // programDirectory: the directory that holds the executable, where visor.ini lives.
    VisorApp(SerialPort& port, EventLoop& events, Desktop& desktop, std::string programDirectory);

    // Main window load: centre, load the settings, set up the grids.
    void Start();
    // Closing the main window or "&Salir": save the settings and end at once.
    void Shutdown();

    void LoadSettings();
    // Writes visor.ini; false (with a line on standard error) when it could not be written.
    bool SaveSettings();
    void SetDefaultSettings();

    // "Activado" clicked or set by the loader.
    void SetPanelEnabled(int panel, bool checked);
    std::string settingsPath() const;

    AppSettings settings;
    PanelData panelData{};
    RowMarks rowMarked{};
    EquNames equNames;
    GraphLinkState graph;
    MainWindowControls window;

    FrameLink link;
    CommErrorLog errorLog;
    PortControl port;
    MessageWindow message;
    PanelView view;
    Acquisition acquisition;
    PanelEditing editing;
    PanelAddressing addressing;

    Timer& tmrAdq() { return *tmrAdq_; }

private:
    EventLoop& events_;
    Desktop& desktop_;
    std::string programDirectory_;
    std::unique_ptr<Timer> tmrAdq_;
};

}  // namespace visor
