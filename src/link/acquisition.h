// The acquisition loop: all regular traffic with the controller. It visits 16 slots in turn:
// slots 0..2 read or write the three panels, the others are served by the slot tasks that other
// subsystems install (the graph's own channel, a search step, the peripheral status, the memory
// tasks). It runs on the interface thread inside the handler that started it and processes events
// once per turn and during every exchange. What it received and whether it runs is announced by
// its signals; it knows no window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/signal.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "link/panel_data.h"
#include "link/panel_writer.h"
#include "link/slot_task.h"
#include "platform/event_loop.h"
#include "shared/app_settings.h"
#include "shared/message_form.h"

namespace visor {

constexpr int SLOT_COUNT = 16;
constexpr int SLOT_GRAPH_OWN = 3;
constexpr int SLOT_SEARCH = 4;
constexpr int SLOT_PERIPHERAL = 5;
constexpr int SLOT_MEMORY_SAVE = 6;
constexpr int SLOT_MEMORY_RESTORE = 7;
constexpr int SLOT_MEMORY_FILL = 8;
// Slot 9 serves the writes from a broker (publish/broker_writes.h).
extern const char* const WRITE_FAILED_MESSAGE;  // "Error: El envío falló"

// A committed panel edit as it goes to the controller: the bytes, the controller and the block
// the panel showed at the moment of the commit, whatever the panel shows by the time it is sent.
struct HeldWrite {
    std::int16_t plcId = 0;
    std::int16_t frameFormat = 0;
    std::int16_t block = 0;
    std::array<std::int16_t, 16> data{};
};

struct AcquisitionState {
    bool running = false;         // the loop runs ("Recibir" pressed)
    bool immediateWrite = false;  // a commit's write is on the line while the loop is idle
};

// One read of a panel's block as the line told it, announced after every such exchange.
struct PanelExchange {
    int panel = 0;              // 0..2
    long long wallClockMs = 0;  // when the reply was checked (or the wait ended), on the wall clock
    long long monotonicMs = 0;  // the same on the event loop's clock
    int controller = 0;         // the request's controller identifier
    int base = 0;               // the request's block times 16: the address of its first byte
    ExchangeOutcome outcome = ExchangeOutcome::Valid;
    bool portOpen = true;           // the port was open when the exchange ended
    bool replyNamedRequest = true;  // a valid reply named the request's controller and block
    bool stored = false;            // the bytes went into panelData (the panel was not being edited)
    // The reply's 16 data bytes; for a failed read, panelData's row as it stands.
    std::array<int, 16> bytes{};
};

class Acquisition : public ExchangeServices, public PanelWriter {
public:
    Acquisition(FrameLink& link, AppSettings& settings, PanelData& panelData, MessageForm& message,
                CommErrorLog& errorLog, EventLoop& events);

    void RunAcquisition();  // "Recibir"
    void RequestStop();     // "Detener"
    void RunSinglePass();   // "Recibir una sola vez"
    // Sends panel p's held write; true when the controller confirmed it.
    bool WritePanelBlock(int p);
    // An edit of panel p was committed (the panel is MODE_WRITE_PENDING): its write is held as the
    // panel is now, and sent at once when the loop is idle, right after the write on the line when
    // one is, on the panel's next turn when the loop runs.
    void PanelCommitted(int p) override;

    // The panels whose committed edit is not written yet, oldest commit first.
    std::vector<int> PendingWrites() const;
    // What panel p's commit sends (for a pending panel).
    HeldWrite heldWrite(int p) const;
    // Writes them now, oldest commit first, switched-off panels included; only while idle. A write
    // the controller does not confirm stays pending, so that the edit is not lost.
    void WritePendingNow();

    // Installs the task that serves `slot` (3..15); nullptr leaves the slot empty.
    void setSlotTask(int slot, SlotTask* task);

    const AcquisitionState& state() const { return state_; }
    bool isIdle() const { return !state_.running && !state_.immediateWrite; }

    // Exchange services for the slot tasks.
    FrameBuffer& frame() override { return link_.frame; }
    void SendFrame() override { link_.SendFrame(); }
    bool ReceiveFrame() override { return link_.ReceiveFrame(); }
    bool ReadBlock() override;
    int currentSlot() const override { return slot; }

    int slot = 0;
    bool stopRequested = false;
    bool singlePass = false;

    // The loop started or ended, or an immediate write started or ended.
    Signal<const AcquisitionState&> stateChanged;
    // An exchange for `source` (a slot: 0..2 a panel) ended, with a valid reply or not. Called as
    // soon as the reply is checked, before sourceReceived.
    Signal<int, bool> blockExchanged;
    // panelData row `source` holds bytes just received from the controller.
    Signal<int> sourceReceived;
    // A read of a panel ended, good or failed: after blockExchanged and sourceReceived.
    Signal<const PanelExchange&> panelExchanged;

private:
    bool serveSlot();         // true when the slot had something to do
    bool serveSlotGuarded();  // serveSlot; a failure inside it is logged and the loop goes on
    bool servePanel(int p);
    PanelExchange panelExchange(int p, bool valid, bool stored) const;
    void writeCommittedPanels();
    // Before panel p's pending write: the writes of the panels committed earlier.
    void writeEarlierCommits(int p);
    void setState(bool running, bool immediateWrite);
    HeldWrite panelAsShown(int p) const;

    FrameLink& link_;
    AppSettings& settings_;
    PanelData& panelData_;
    MessageForm& message_;
    CommErrorLog& errorLog_;
    EventLoop& events_;
    AcquisitionState state_;
    std::array<SlotTask*, SLOT_COUNT> tasks_{};
    // Commits per panel, so that a write can tell a commit made while it was on the line from its own.
    std::array<unsigned, PANEL_COUNT> commits_{};
    // Panels committed while an immediate write was on the line, written right after it.
    std::array<bool, PANEL_COUNT> directQueue_{};
    // When each panel was last committed, counted over all panels: writes go out in this order,
    // so that of two panels on one block the later commit is the one the controller keeps.
    std::array<unsigned long long, PANEL_COUNT> commitOrder_{};
    unsigned long long commitCount_ = 0;
    // The write of each committed panel, taken at its commit.
    std::array<std::optional<HeldWrite>, PANEL_COUNT> held_{};
};

}  // namespace visor
