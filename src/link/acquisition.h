// The acquisition loop: all regular traffic with the controller. It visits 16 slots in turn,
// each serving one task when it has something to do (the three panels, the graph's own channel,
// a search step, the peripheral status, the memory tasks). It runs on the interface thread inside
// the handler that started it and processes events once per turn and during every exchange.
#pragma once

#include <array>
#include <functional>

#include "files/app_settings.h"
#include "graphs/message_window.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "monitor/main_window_controls.h"
#include "monitor/panel_data.h"
#include "monitor/panel_view.h"
#include "platform/event_loop.h"

namespace visor {

constexpr int SLOT_COUNT = 16;
constexpr int SLOT_GRAPH_CHANNEL = 3;
constexpr int SLOT_SEARCH = 4;
constexpr int SLOT_PERIPHERAL = 5;
constexpr int SLOT_MEMORY_SAVE = 6;
constexpr int SLOT_MEMORY_RESTORE = 7;
constexpr int SLOT_MEMORY_FILL = 8;
constexpr int PERIPHERAL_STATUS_BLOCK = 0x80;
constexpr int WRITE_CONFIRMATION = 0xAA;
extern const char* const WRITE_FAILED_MESSAGE;  // "Error: El envío falló"

// Tasks of other windows that the loop serves; each runs only when installed and asking.
struct AcquisitionTasks {
    std::function<bool()> searchActive;
    std::function<void()> searchStep;
    std::function<bool()> peripheralRequested;
    std::function<bool()> memSaveRequested;
    std::function<void()> saveMemory;
    std::function<bool()> memRestoreRequested;
    std::function<void()> restoreMemory;
    std::function<bool()> memFillRequested;
    std::function<void()> fillMemory;
};

class Acquisition {
public:
    Acquisition(FrameLink& link, AppSettings& settings, PanelData& panelData, MainWindowControls& window,
                PanelView& view, GraphLinkState& graph, MessageWindow& message, CommErrorLog& errorLog,
                EventLoop& events);

    void RunAcquisition();  // "Recibir"
    void RequestStop();     // "Detener"
    void RunSinglePass();   // "Recibir una sola vez"
    void ReadBlock();       // one exchange for the current slot, its reply into panelData
    void WritePanelBlock(int p);
    // An edit of panel p was committed (the panel is MODE_WRITE_PENDING): written at once when the
    // loop is idle, right after the write on the line when one is, on the panel's next turn when
    // the loop runs.
    void PanelCommitted(int p);

    bool isIdle() const { return window_.menus.mnRecibir.enabled; }

    int slot = 0;
    bool stopRequested = false;
    bool singlePass = false;
    AcquisitionTasks tasks;

private:
    bool serveSlot();         // true when the slot had something to do
    bool serveSlotGuarded();  // serveSlot; a failure inside it is logged and the loop goes on
    void writeCommittedPanels();
    void setLamp(int source, int colour);

    FrameLink& link_;
    AppSettings& settings_;
    PanelData& panelData_;
    MainWindowControls& window_;
    PanelView& view_;
    GraphLinkState& graph_;
    MessageWindow& message_;
    CommErrorLog& errorLog_;
    EventLoop& events_;
    bool running_ = false;
    bool directWrite_ = false;
    // Commits per panel, so that a write can tell a commit made while it was on the line from its own.
    std::array<unsigned, PANEL_COUNT> commits_{};
    // Panels committed while an immediate write was on the line, written right after it.
    std::array<bool, PANEL_COUNT> directQueue_{};
};

}  // namespace visor
