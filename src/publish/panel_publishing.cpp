#include "publish/panel_publishing.h"

namespace visor {

PanelPublishing::PanelPublishing(Signal<const PanelReading&>& readings, Publisher& publisher)
    : publisher_(publisher), readings_(readings.connect([this](const PanelReading& reading) {
          // A failed read has no values to publish; a doubtful one goes out with its quality.
          if (reading.valid()) publisher_.PublishReading(reading);
      })) {}

}  // namespace visor
