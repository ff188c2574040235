// The acquisition loop: all regular traffic with the controller. It visits 16 slots in turn,
// each serving one task when it has something to do (the three panels, the graph's own channel,
// a search step, the peripheral status, the memory tasks). It runs on the interface thread inside
// the handler that started it and processes events once per turn and during every exchange.
#pragma once

#include <functional>

#include "files/app_settings.h"
#include "graphs/message_window.h"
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
                PanelView& view, GraphLinkState& graph, MessageWindow& message, EventLoop& events);

    void RunAcquisition();  // "Recibir"
    void RequestStop();     // "Detener"
    void RunSinglePass();   // "Recibir una sola vez"
    void ReadBlock();       // one exchange for the current slot, its reply into panelData
    void WritePanelBlock(int p);

    bool isIdle() const { return window_.menus.mnRecibir.enabled; }

    int slot = 0;
    bool stopRequested = false;
    bool singlePass = false;
    AcquisitionTasks tasks;

private:
    bool serveSlot();  // true when the slot had something to do
    void setLamp(int source, int colour);

    FrameLink& link_;
    AppSettings& settings_;
    PanelData& panelData_;
    MainWindowControls& window_;
    PanelView& view_;
    GraphLinkState& graph_;
    MessageWindow& message_;
    EventLoop& events_;
    bool running_ = false;
    bool directWrite_ = false;
};

}  // namespace visor
