// The recording as one object: the engine, its window's form, and its ear on the program's
// readings (every read of a panel, good or failed). Nothing of the acquisition or the panels
// knows of it.
#pragma once

#include <functional>
#include <string>

#include "forms/signal.h"
#include "platform/append_file.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "reading/panel_reading.h"
#include "record/record_form.h"
#include "record/recording.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

class RecordSubsystem {
public:
    RecordSubsystem(Signal<const PanelReading&>& readings, EventLoop& events, Desktop& desktop,
                    AppendFiles& files = SystemAppendFiles())
        : recording(events, files), form(recording, desktop) {
        recording.onChange = [this] { form.StatusChanged(); };
        recording.onFailure = [this](const std::string& message) {
            form.Failed(message);
            if (onFailure) onFailure(message);
        };
        readings_ = readings.connect([this](const PanelReading& reading) { recording.PanelRead(reading); });
    }
    RecordSubsystem(const RecordSubsystem&) = delete;
    RecordSubsystem& operator=(const RecordSubsystem&) = delete;

    Recording recording;
    RecordForm form;
    // Also told when the recording stops by itself (a program without windows prints it).
    std::function<void(const std::string&)> onFailure;

private:
    Connection readings_;
};

}  // namespace visor
