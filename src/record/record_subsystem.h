// The recording as one object: the engine, its window's form, and its ear on the acquisition (every
// read of a panel, good or failed). Nothing of the acquisition or the panels knows of it.
#pragma once

#include <functional>
#include <string>

#include "forms/signal.h"
#include "link/acquisition.h"
#include "link/panel_data.h"
#include "monitor/main_window_controls.h"
#include "platform/append_file.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "record/record_form.h"
#include "record/recording.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

class RecordSubsystem {
public:
    RecordSubsystem(Acquisition& acquisition, const AppSettings& settings, const PanelData& panelData,
                    const MainWindowControls& mainWindow, const EquNames& names, EventLoop& events,
                    Desktop& desktop, AppendFiles& files = SystemAppendFiles())
        : recording(settings, panelData, mainWindow, names, events, files), form(recording, desktop) {
        recording.onChange = [this] { form.StatusChanged(); };
        recording.onFailure = [this](const std::string& message) {
            form.Failed(message);
            if (onFailure) onFailure(message);
        };
        failedRead_ = acquisition.blockExchanged.connect([this](int source, bool valid) {
            if (!valid && source < PANEL_COUNT) recording.PanelReadFailed(source);
        });
        goodRead_ = acquisition.sourceReceived.connect([this](int source) {
            if (source < PANEL_COUNT) recording.PanelRead(source);
        });
    }
    RecordSubsystem(const RecordSubsystem&) = delete;
    RecordSubsystem& operator=(const RecordSubsystem&) = delete;

    Recording recording;
    RecordForm form;
    // Also told when the recording stops by itself (a program without windows prints it).
    std::function<void(const std::string&)> onFailure;

private:
    Connection failedRead_;
    Connection goodRead_;
};

}  // namespace visor
