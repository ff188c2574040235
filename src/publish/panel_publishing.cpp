#include "publish/panel_publishing.h"

namespace visor {

PanelReading ReadPanel(const VisorApp& app, int panel, long long timeMs) {
    PanelReading reading;
    reading.panel = panel;
    reading.timeMs = timeMs;
    reading.controller = app.settings.panelStation[panel];
    reading.base = app.settings.panelBase[panel];
    std::array<bool, 16> marked{};
    for (int k = 0; k < 16; ++k) {
        reading.bytes[k] = app.panelData[panel][k];
        marked[k] = app.mainForm.rowMarked[k + 1][panel] == 1;
    }
    const bool signedWords = app.mainForm.controls.panels[panel].chkSigno.checked;
    reading.values = ShownValues(reading.bytes, reading.base, signedWords, marked);
    reading.names = PanelNames(app.files.equNames, reading.base);
    return reading;
}

PanelPublishing::PanelPublishing(VisorApp& app, Publisher& publisher, EventLoop& events)
    : app_(app),
      publisher_(publisher),
      events_(events),
      received_(
          app_.link.acquisition.sourceReceived.connect([this](int source) { sourceReceived(source); })) {}

void PanelPublishing::sourceReceived(int source) {
    if (source < 0 || source >= PANEL_COUNT) return;
    publisher_.PublishReading(ReadPanel(app_, source, events_.wallClockMs()));
}

}  // namespace visor
