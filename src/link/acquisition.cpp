// The loop turns over the 16 slots; each served slot costs one exchange (or a whole task), an
// empty one only the event processing of its turn. Replies go into panelData and are announced;
// the panel writes follow the commits made in the panels, never losing one made while a write
// is on the line.
#include "link/acquisition.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "forms/at_scope_end.h"

namespace visor {

const char* const WRITE_FAILED_MESSAGE = "Error: El envío falló";

Acquisition::Acquisition(FrameLink& link, AppSettings& settings, PanelData& panelData, MessageForm& message,
                         CommErrorLog& errorLog, EventLoop& events)
    : link_(link),
      settings_(settings),
      panelData_(panelData),
      message_(message),
      errorLog_(errorLog),
      events_(events) {}

void Acquisition::setSlotTask(int s, SlotTask* task) {
    if (s > 2 && s < SLOT_COUNT) tasks_[s] = task;
}

void Acquisition::setState(bool running, bool immediateWrite) {
    state_ = {running, immediateWrite};
    stateChanged(state_);
}

void Acquisition::RunAcquisition() {
    // Started from a handler that runs inside a wait of the loop or of an immediate write: one
    // exchange at a time shares the buffer, so never start a second loop.
    if (!isIdle()) return;
    setState(true, false);
    link_.setLoopRunning(true);
    // However the loop ends, it is idle again with its flags cleared.
    const AtScopeEnd idleAgain([this] {
        link_.setLoopRunning(false);
        stopRequested = false;
        // "Detener" may end a single pass early; the next "Recibir" must not end after one pass.
        singlePass = false;
        setState(false, false);
    });
    slot = 0;
    int idleTurns = 0;
    // Events are handled after every turn that served its slot (and at the start). Most of the 16
    // slots have nothing to serve; a run of empty turns lasts microseconds and needs no pass of
    // the event loop for each of them.
    bool served = true;
    for (;;) {
        if (stopRequested) break;
        if (served) events_.processEvents();
        slot = (slot + 1) % SLOT_COUNT;
        served = serveSlotGuarded();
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
    if (state_.running) stopRequested = true;
}

void Acquisition::RunSinglePass() {
    if (!isIdle()) return;  // the running loop already serves every slot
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
    if (slot < PANEL_COUNT) return servePanel(slot);
    SlotTask* task = tasks_[slot];
    if (!task || !task->hasWork()) return false;
    task->serve(*this);
    return true;
}

bool Acquisition::servePanel(int p) {
    // A switched-off panel is skipped in any mode, a pending write included.
    if (settings_.panelEnabled[p] == 0) return false;
    if (settings_.panelMode[p] == MODE_IDLE) {
        FrameBuffer& f = link_.frame;
        f.plcId = settings_.panelStation[p];
        f.frameFormat = settings_.panelFrameKind[p];
        f.block = static_cast<std::int16_t>(settings_.panelBase[p] / 16);
        f.command = CMD_READ_BLOCK;
        ReadBlock();
        return true;
    }
    if (settings_.panelMode[p] == MODE_WRITE_PENDING) {
        writeEarlierCommits(p);
        if (settings_.panelMode[p] == MODE_WRITE_PENDING) WritePanelBlock(p);
        return true;
    }
    return false;
}

bool Acquisition::ReadBlock() {
    const int s = slot;
    link_.SendFrame();
    // The reply is stored and announced as soon as it is checked, so that the panels, lamps and
    // graph are drawn during the pause after it.
    return link_.ReceiveFrame([this, s](bool valid) {
        blockExchanged(s, valid);
        // A panel the user started editing while its read was on the line keeps the edit.
        const bool stored = valid && !(s < PANEL_COUNT && settings_.panelMode[s] != MODE_IDLE);
        if (stored) {
            for (int k = 0; k < 16; ++k) panelData_[s][k] = link_.frame.data[k];
            sourceReceived(s);
        }
        if (s < PANEL_COUNT && !panelExchanged.empty()) panelExchanged(panelExchange(s, valid, stored));
    });
}

HeldWrite Acquisition::panelAsShown(int p) const {
    HeldWrite w;
    w.plcId = settings_.panelStation[p];
    w.frameFormat = settings_.panelFrameKind[p];
    w.block = static_cast<std::int16_t>(settings_.panelBase[p] / 16);
    for (int k = 0; k < 16; ++k) w.data[k] = static_cast<std::int16_t>(panelData_[p][k] & 0xFF);
    return w;
}

HeldWrite Acquisition::heldWrite(int p) const { return held_[p] ? *held_[p] : panelAsShown(p); }

PanelExchange Acquisition::panelExchange(int p, bool valid, bool stored) const {
    const FrameBuffer& f = link_.frame;
    PanelExchange e;
    e.panel = p;
    e.wallClockMs = events_.wallClockMs();
    e.monotonicMs = events_.nowMs();
    e.controller = f.plcId;
    e.base = (f.block & 0xFF) * 16;
    e.outcome = link_.lastOutcome();
    e.portOpen = link_.port().isOpen();
    e.replyNamedRequest = link_.replyNamedRequest();
    e.stored = stored;
    for (int k = 0; k < 16; ++k) e.bytes[k] = valid ? f.data[k] : panelData_[p][k];
    return e;
}

void Acquisition::PanelCommitted(int p) {
    // The spins stay free after the commit: the write goes where the edit was made.
    held_[p] = panelAsShown(p);
    ++commits_[p];
    commitOrder_[p] = ++commitCount_;
    if (state_.running) return;  // the panel's next turn writes it
    directQueue_[p] = true;
    if (state_.immediateWrite) return;  // written right after the write on the line
    writeCommittedPanels();
}

// The immediate writes while the loop is idle, one after the other; the loop cannot start inside
// their waits, and a commit made meanwhile joins the queue instead of waiting for "Recibir".
void Acquisition::writeCommittedPanels() {
    setState(false, true);
    const AtScopeEnd done([this] { setState(false, false); });
    for (;;) {
        // The oldest commit first.
        int next = -1;
        for (int p = 0; p < PANEL_COUNT; ++p)
            if (directQueue_[p] && (next < 0 || commitOrder_[p] < commitOrder_[next])) next = p;
        if (next < 0) return;
        directQueue_[next] = false;
        // A panel taken back into edit mode meanwhile is written by its next commit; one left
        // pending by "Detener" and committed before goes out first.
        if (settings_.panelMode[next] != MODE_WRITE_PENDING) continue;
        writeEarlierCommits(next);
        if (settings_.panelMode[next] == MODE_WRITE_PENDING) WritePanelBlock(next);
    }
}

void Acquisition::writeEarlierCommits(int p) {
    for (;;) {
        int earliest = -1;
        for (int q = 0; q < PANEL_COUNT; ++q) {
            if (q == p || settings_.panelEnabled[q] == 0 || settings_.panelMode[q] != MODE_WRITE_PENDING)
                continue;
            if (commitOrder_[q] >= commitOrder_[p]) continue;
            if (earliest < 0 || commitOrder_[q] < commitOrder_[earliest]) earliest = q;
        }
        if (earliest < 0) return;
        WritePanelBlock(earliest);
        // Committed again while its write was on the line: that commit is now later than p's.
        if (settings_.panelMode[earliest] == MODE_WRITE_PENDING) return;
    }
}

std::vector<int> Acquisition::PendingWrites() const {
    std::vector<int> pending;
    for (int p = 0; p < PANEL_COUNT; ++p)
        if (settings_.panelMode[p] == MODE_WRITE_PENDING) pending.push_back(p);
    std::sort(pending.begin(), pending.end(),
              [this](int a, int b) { return commitOrder_[a] < commitOrder_[b]; });
    return pending;
}

void Acquisition::WritePendingNow() {
    if (!isIdle()) return;
    setState(false, true);
    const AtScopeEnd done([this] { setState(false, false); });
    for (int p : PendingWrites()) {
        if (settings_.panelMode[p] != MODE_WRITE_PENDING) continue;
        const unsigned commit = commits_[p];
        const HeldWrite write = heldWrite(p);
        // Not confirmed: still pending, for the user to send again or to give up.
        if (!WritePanelBlock(p) && settings_.panelMode[p] == MODE_IDLE && commits_[p] == commit) {
            settings_.panelMode[p] = MODE_WRITE_PENDING;
            held_[p] = write;
        }
    }
}

bool Acquisition::WritePanelBlock(int p) {
    const unsigned commit = commits_[p];
    const HeldWrite write = heldWrite(p);
    FrameBuffer& f = link_.frame;
    for (int k = 0; k < 16; ++k) f.data[k] = write.data[k];
    f.plcId = write.plcId;
    f.frameFormat = write.frameFormat;
    f.block = write.block;
    f.command = CMD_WRITE_BLOCK;
    link_.SendFrame();
    const bool confirmed = link_.ReceiveFrame() && link_.frame.data[0] == WRITE_CONFIRMATION;
    if (!confirmed) {
        events_.processEvents();
        events_.processEvents();
        message_.ShowModal(WRITE_FAILED_MESSAGE);
    }
    // Back to monitoring only when no new commit came while this one was on the line: a new edit
    // stays in edit mode, a new commit stays pending and is sent as its bytes then are.
    if (settings_.panelMode[p] == MODE_WRITE_PENDING && commits_[p] == commit) {
        settings_.panelMode[p] = MODE_IDLE;
        held_[p].reset();
    }
    return confirmed;
}

}  // namespace visor
