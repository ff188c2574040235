#include "publish/panel_publishing.h"

namespace visor {

PanelPublishing::PanelPublishing(Signal<const PanelReading&>& readings, Publisher& publisher)
    : publisher_(publisher), readings_(readings.connect([this](const PanelReading& reading) {
          // Every read: a failed one tells the names why they have no value; a doubtful one goes out
          // with its quality.
          publisher_.PublishReading(reading);
      })) {}

}  // namespace visor
