#include "link/acquisition.h"

#include <exception>
#include <string>
#include <utility>

namespace visor {

const char* const WRITE_FAILED_MESSAGE = "Error: El envío falló";

Acquisition::Acquisition(FrameLink& link, AppSettings& settings, PanelData& panelData,
                         MainWindowControls& window, PanelView& view, GraphLinkState& graph,
                         MessageWindow& message, CommErrorLog& errorLog, EventLoop& events)
    : link_(link),
      settings_(settings),
      panelData_(panelData),
      window_(window),
      view_(view),
      graph_(graph),
      message_(message),
      errorLog_(errorLog),
      events_(events) {}

namespace {
void setRecibirEnabled(MainWindowControls& w, bool enabled) {
    w.menus.mnRecibir.enabled = enabled;
    w.cmdRecibir.enabled = enabled;
}

void setRunningControls(MainWindowControls& w, bool running) {
    setRecibirEnabled(w, !running);
    w.menus.mnDetener.enabled = running;
    w.cmdDetener.enabled = running;
}

// Runs `atEnd` when the scope is left, also by an exception.
template <class F>
class AtScopeEnd {
public:
    explicit AtScopeEnd(F atEnd) : atEnd_(std::move(atEnd)) {}
    ~AtScopeEnd() { atEnd_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    F atEnd_;
};
}  // namespace

void Acquisition::RunAcquisition() {
    // Started from a handler that runs inside a wait of the loop or of a direct write: one
    // exchange at a time shares the buffer, so never start a second loop.
    if (running_ || directWrite_) return;
    running_ = true;
    setRunningControls(window_, true);
    // However the loop ends, its controls and lamps go back to idle.
    const AtScopeEnd idleAgain([this] {
        stopRequested = false;
        // "Detener" may end a single pass early; the next "Recibir" must not end after one pass.
        singlePass = false;
        setRunningControls(window_, false);
        for (auto& panel : window_.panels) panel.lbRx.colour = COLOUR_BACKGROUND;
        running_ = false;
    });
    slot = 0;
    int idleTurns = 0;
    for (;;) {
        if (stopRequested) break;
        events_.processEvents();
        slot = (slot + 1) % SLOT_COUNT;
        const bool served = serveSlotGuarded();
        // A single pass serves every slot once: 1..15, then 0 (panel 1).
        if (singlePass && slot == 0) break;
        // With nothing to serve in a whole round, sleep until something happens instead of spinning.
        idleTurns = served ? 0 : idleTurns + 1;
        if (idleTurns >= SLOT_COUNT) {
            events_.waitForEvents();
            idleTurns = 0;
        }
    }
}

void Acquisition::RequestStop() {
    if (running_) stopRequested = true;
}

void Acquisition::RunSinglePass() {
    if (running_ || directWrite_) return;  // the running loop already serves every slot
    singlePass = true;
    RunAcquisition();
}

bool Acquisition::serveSlotGuarded() {
    std::string failure;
    try {
        return serveSlot();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The exchange in progress counts as failed; the next one arms the link timer afresh.
    link_.linkTimer().setInterval(0);
    errorLog_.LogCommError("Falla en la tarea del turno " + std::to_string(slot) + ": " + failure);
    return true;
}

bool Acquisition::serveSlot() {
    FrameBuffer& f = link_.frame;
    switch (slot) {
        case 0:
        case 1:
        case 2: {
            const int p = slot;
            if (!window_.chkPanelEnabled[p].checked) return false;
            if (settings_.panelMode[p] == MODE_IDLE) {
                f.plcId = settings_.panelStation[p];
                f.frameFormat = settings_.panelFrameKind[p];
                f.block = static_cast<std::int16_t>(settings_.panelBase[p] / 16);
                f.command = CMD_READ_BLOCK;
                ReadBlock();
                return true;
            }
            if (settings_.panelMode[p] == MODE_WRITE_PENDING) {
                WritePanelBlock(p);
                return true;
            }
            return false;
        }
        case SLOT_GRAPH_CHANNEL:
            if (graph_.graphLink != GRAPH_OWN_SOURCE) return false;
            // The graph's own channel is addressed through panel 1's controller, block 0.
            f.plcId = settings_.panelStation[0];
            f.frameFormat = settings_.panelFrameKind[0];
            f.block = 0;
            f.command = CMD_GRAPH_CHANNEL;
            ReadBlock();
            return true;
        case SLOT_SEARCH:
            if (!tasks.searchActive || !tasks.searchActive() || !tasks.searchStep) return false;
            tasks.searchStep();
            return true;
        case SLOT_PERIPHERAL:
            if (!tasks.peripheralRequested || !tasks.peripheralRequested()) return false;
            f.plcId = settings_.panelStation[0];
            f.frameFormat = settings_.panelFrameKind[0];
            f.block = PERIPHERAL_STATUS_BLOCK;
            f.command = CMD_READ_BLOCK;
            ReadBlock();
            return true;
        case SLOT_MEMORY_SAVE:
            if (!tasks.memSaveRequested || !tasks.memSaveRequested() || !tasks.saveMemory) return false;
            tasks.saveMemory();
            return true;
        case SLOT_MEMORY_RESTORE:
            if (!tasks.memRestoreRequested || !tasks.memRestoreRequested() || !tasks.restoreMemory)
                return false;
            tasks.restoreMemory();
            return true;
        case SLOT_MEMORY_FILL:
            if (!tasks.memFillRequested || !tasks.memFillRequested() || !tasks.fillMemory) return false;
            tasks.fillMemory();
            return true;
        default:
            return false;
    }
}

void Acquisition::ReadBlock() {
    const int s = slot;
    link_.SendFrame();
    if (link_.ReceiveFrame()) {
        setLamp(s, COLOUR_LIGHT_GREEN);
        // A panel the user started editing while its read was on the line keeps the edit.
        if (s < PANEL_COUNT && settings_.panelMode[s] != MODE_IDLE) return;
        for (int k = 0; k < 16; ++k) panelData_[s][k] = link_.frame.data[k];
        view_.RefreshSource(s);
    } else {
        setLamp(s, COLOUR_LIGHT_RED);
    }
}

// Only the panel exchanged last has its lamp lit.
void Acquisition::setLamp(int source, int colour) {
    if (source < 0 || source >= PANEL_COUNT) return;
    for (auto& panel : window_.panels) panel.lbRx.colour = COLOUR_BACKGROUND;
    window_.panels[source].lbRx.colour = colour;
}

void Acquisition::PanelCommitted(int p) {
    ++commits_[p];
    if (running_) return;  // the panel's next turn writes it
    directQueue_[p] = true;
    if (directWrite_) return;  // written right after the write on the line
    writeCommittedPanels();
}

// The immediate writes while the loop is idle, one after the other; the loop cannot start inside
// their waits, and a commit made meanwhile joins the queue instead of waiting for "Recibir".
void Acquisition::writeCommittedPanels() {
    directWrite_ = true;
    setRecibirEnabled(window_, false);
    const AtScopeEnd done([this] {
        setRecibirEnabled(window_, true);
        directWrite_ = false;
    });
    for (bool wrote = true; wrote;) {
        wrote = false;
        for (int p = 0; p < PANEL_COUNT; ++p) {
            if (!directQueue_[p]) continue;
            directQueue_[p] = false;
            // A panel taken back into edit mode meanwhile is written by its next commit.
            if (settings_.panelMode[p] != MODE_WRITE_PENDING) continue;
            WritePanelBlock(p);
            wrote = true;
        }
    }
}

void Acquisition::WritePanelBlock(int p) {
    const unsigned commit = commits_[p];
    FrameBuffer& f = link_.frame;
    for (int k = 0; k < 16; ++k) f.data[k] = static_cast<std::int16_t>(panelData_[p][k] & 0xFF);
    f.plcId = settings_.panelStation[p];
    f.frameFormat = settings_.panelFrameKind[p];
    f.block = static_cast<std::int16_t>(settings_.panelBase[p] / 16);
    f.command = CMD_WRITE_BLOCK;
    link_.SendFrame();
    const bool confirmed = link_.ReceiveFrame() && link_.frame.data[0] == WRITE_CONFIRMATION;
    if (!confirmed) {
        events_.processEvents();
        events_.processEvents();
        message_.ShowModal(WRITE_FAILED_MESSAGE);
    }
    // Back to monitoring only when no new commit came while this one was on the line: a new edit
    // stays in edit mode, a new commit stays pending and is sent as its bytes now are.
    if (settings_.panelMode[p] == MODE_WRITE_PENDING && commits_[p] == commit) settings_.panelMode[p] = MODE_IDLE;
}

}  // namespace visor
