// Slot 5 of the acquisition loop: the peripheral status block 0x80 of panel 1's controller, read
// while the peripheral status window asks for it (its hidden check box). The reply lands in
// panelData row 5.
#pragma once

#include "link/slot_task.h"
#include "shared/app_settings.h"

namespace visor {

constexpr int PERIPHERAL_STATUS_BLOCK = 0x80;

class PeripheralStatusTask : public SlotTask {
public:
    explicit PeripheralStatusTask(const AppSettings& settings) : settings_(settings) {}

    bool hasWork() const override { return chkGetMirax; }
    void serve(ExchangeServices& exchange) override {
        FrameBuffer& f = exchange.frame();
        f.plcId = settings_.panelStation[0];
        f.frameFormat = settings_.panelFrameKind[0];
        f.block = PERIPHERAL_STATUS_BLOCK;
        f.command = CMD_READ_BLOCK;
        exchange.ReadBlock();
    }

    bool chkGetMirax = false;  // false until the peripheral status window is first opened

private:
    const AppSettings& settings_;
};

}  // namespace visor
