// What the acquisition loop offers the tasks of its slots, and what a task offers the loop. A
// task of another subsystem (the graph's own channel, a search step, the peripheral status, the
// memory tasks) says whether it has work and, when it has, serves its slot through the exchange
// services, the only way to the controller. A task that is no more than a question and a piece
// of work of another object is a FunctionSlotTask.
#pragma once

#include <functional>
#include <utility>

#include "link/link_records.h"

namespace visor {

class ExchangeServices {
public:
    virtual ~ExchangeServices() = default;
    virtual FrameBuffer& frame() = 0;
    virtual void SendFrame() = 0;
    virtual bool ReceiveFrame() = 0;
    // One exchange of the request in frame() for the slot being served; a valid reply's data go
    // into that slot's row of panelData. True for a valid reply.
    virtual bool ReadBlock() = 0;
    virtual int currentSlot() const = 0;
};

class SlotTask {
public:
    virtual ~SlotTask() = default;
    virtual bool hasWork() const = 0;
    // Runs to its end (or its own cancellation) inside the slot; may throw, which the loop reports.
    virtual void serve(ExchangeServices& exchange) = 0;
};

// A slot task made of two functions: whether there is work, and the work.
class FunctionSlotTask : public SlotTask {
public:
    FunctionSlotTask(std::function<bool()> hasWork, std::function<void(ExchangeServices&)> serve)
        : hasWork_(std::move(hasWork)), serve_(std::move(serve)) {}
    bool hasWork() const override { return hasWork_(); }
    void serve(ExchangeServices& exchange) override { serve_(exchange); }

private:
    std::function<bool()> hasWork_;
    std::function<void(ExchangeServices&)> serve_;
};

}  // namespace visor
