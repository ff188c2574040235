// The sinks beside the program, assembled over the application in one place: the recording and
// the publishing take the panel view's readings (PanelView::panelRead) and nothing else of the
// program, the history view reads the recording's files back; their windows are opened from the program's
// menus through the application's callbacks, and their last work is done when the application leaves
// everything in order. The program with windows, the one without, the benchmark and the tests all build the
// program's sinks with this one class; a sink to come (a history of the readings, a database) is added here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/visor_app.h"
#include "forms/signal.h"
#include "history/history_form.h"
#include "platform/append_file.h"
#include "platform/broker_client.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "publish/broker_writes.h"
#include "publish/publish_subsystem.h"
#include "record/record_subsystem.h"

namespace visor {

// The publishing's setup at start: visor-mqtt.json beside the settings file `iniPath`, the command
// line's choices (`given`) on top, the station named after the machine and the line by default.
// False, with the cause in Spanish in `error`, when the command line's choices cannot be used;
// what is only worth saying (a file that could not be read) goes to `warnings`.
bool PublishingSetupAtStart(const std::string& iniPath, const std::map<std::string, std::string>& given,
                            const std::string& hostName, const std::string& device,
                            const std::optional<std::string>& environmentPassword, PublishingSetup& setup,
                            std::vector<std::string>& warnings, std::string& error);

class ProgramSinks {
public:
    // `broker` carries the publishing's messages (the program's own client, or a test's);
    // `publishing` is where its settings live and what its window starts from.
    ProgramSinks(VisorApp& app, EventLoop& events, Desktop& desktop, BrokerClient& broker,
                 const PublishingSetup& publishing = {}, AppendFiles& files = SystemAppendFiles());
    ~ProgramSinks();
    ProgramSinks(const ProgramSinks&) = delete;
    ProgramSinks& operator=(const ProgramSinks&) = delete;

    // Why the publishing cannot take the EQU table `names` (a name two addresses share,
    // publish/shared_names.h), in Spanish; "" when it can, or when nothing is published from the start.
    std::string PublishingRefusal(const EquNames& names) const;

    RecordSubsystem record;
    PublishSubsystem publish;
    // The requests of the broker to write the names the settings allow, served by slot 9.
    BrokerWrites brokerWrites;
    // The recordings opened again; its choices in visor-history.ini beside visor.ini.
    HistoryForm history;

private:
    VisorApp& app_;
    Connection leaving_, writesRecorded_;
};

}  // namespace visor
