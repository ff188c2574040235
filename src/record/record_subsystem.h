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
#include "platform/queued_append_files.h"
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
        : writer(files), recording(events, writer), form(recording, desktop) {
        recording.onChange = [this] {
            form.StatusChanged();
            if (onChange) onChange();
        };
        recording.onFailure = [this](const std::string& message) {
            form.Failed(message);
            if (onFailure) onFailure(message);
        };
        recording.onWarning = [this](const std::string& message) {
            form.StatusChanged();
            if (onWarning) onWarning(message);
        };
        readings_ = readings.connect([this](const PanelReading& reading) { recording.PanelRead(reading); });
    }
    RecordSubsystem(const RecordSubsystem&) = delete;
    RecordSubsystem& operator=(const RecordSubsystem&) = delete;

    // The files' writes and closes happen on its thread, never on the one that reads the
    // controller; it outlives the recording's files.
    QueuedAppendFiles writer;
    Recording recording;
    RecordForm form;
    // Also told when the recording stops by itself (a program without windows prints it).
    std::function<void(const std::string&)> onFailure;
    // Told after the recording's own onChange (a start, a stop, a new file, a sync).
    std::function<void()> onChange;
    // Told once a start when the disk cannot keep up and lines are dropped.
    std::function<void(const std::string&)> onWarning;

private:
    Connection readings_;
};

}  // namespace visor
