#include "program/program_sinks.h"

#include "publish/publish_settings.h"
#include "publish/publish_settings_file.h"
#include "publish/shared_names.h"
#include "record/record_settings.h"

namespace visor {

namespace {
// The folder of a file's path, with its last separator: where the side files live.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("/\\") + 1); }

RecordedWrite ToRecordedWrite(const BrokerWriteAnswer& a) {
    RecordedWrite w;
    w.wallClockMs = a.wallClockMs;
    w.name = a.name;
    w.controller = a.controller;
    w.address = a.address;
    w.word = a.word;
    w.value = a.value;
    w.result = a.result == "written" ? WRITE_DONE : a.result == "failed" ? WRITE_FAILED : WRITE_REFUSED;
    w.readBack = a.readBack;
    w.reason = a.reason;
    w.id = a.id;
    return w;
}
}  // namespace

bool PublishingSetupAtStart(const std::string& iniPath, const std::map<std::string, std::string>& given,
                            const std::string& hostName, const std::string& device,
                            const std::optional<std::string>& environmentPassword, PublishingSetup& setup,
                            std::vector<std::string>& warnings, std::string& error) {
    setup.settingsPath = PublishSettingsPath(iniPath);
    // Two gateways of one machine differ by their line.
    setup.defaultStation = DefaultStation(hostName, device);
    setup.environmentPassword = environmentPassword;
    StartingPublishing starting;
    if (!PublishingAtStart(setup.settingsPath, given, setup.defaultStation, environmentPassword, starting,
                           error))
        return false;
    setup.settings = starting.settings;
    setup.options = starting.options;
    warnings = starting.warnings;
    return true;
}

ProgramSinks::ProgramSinks(VisorApp& app, EventLoop& events, Desktop& desktop, BrokerClient& broker,
                           const PublishingSetup& publishing, AppendFiles& files)
    : record(app.mainForm.view.panelRead, events, desktop, files),
      publish(app.mainForm.view.panelRead, broker, events, app.link.errorLog, desktop, publishing),
      brokerWrites(publish.publisher, app.link.acquisition, app.link.frames, app.settings, app.files.equNames,
                   events, app.link.errorLog),
      history(events, desktop, FolderOf(app.settingsPath()) + HISTORY_SETTINGS_FILE_NAME),
      app_(app),
      // The recording's last lines reach the disk before the end, which runs no destructor.
      leaving_(app.leaving.connect([this] { record.recording.Stop(); })),
      // Each request of the broker to write is a line of the recording, when one runs.
      writesRecorded_(brokerWrites.answered.connect(
          [this](const BrokerWriteAnswer& a) { record.recording.BrokerWrite(ToRecordedWrite(a)); })) {
    // The recording's settings live beside visor.ini, in a file of their own.
    record.form.setSettingsPath(FolderOf(app.settingsPath()) + RECORD_SETTINGS_FILE_NAME);
    // The files' names carry the line, so two programs recording into one folder never share one.
    record.recording.lineName = [&app] { return "COM" + std::to_string(app.link.frames.settings.comPort); };
    app.onShowRecording = [this] { record.form.Show(); };
    app.onShowPublishing = [this] { publish.form.Show(); };
    publish.form.showWrites(&brokerWrites);
    // A name two addresses share is published under neither while it is shared.
    publish.publisher.setEquNames(&app.files.equNames);
    app.onOpenHistory = [this] {
        // It opens where the recording writes.
        history.setRecordingFolder(record.form.loadSettings().folder);
        history.AbrirRegistro();
    };
    // From the recording's window: the file it wrote last, or the dialog before it wrote any.
    record.form.onShowHistory = [this](const std::string& path) {
        history.setRecordingFolder(record.form.loadSettings().folder);
        if (path.empty()) {
            history.AbrirRegistro();
        } else {
            history.Open({path});
        }
    };
}

std::string ProgramSinks::PublishingRefusal(const EquNames& names) const {
    return publish.startsPublishing() ? SharedNamesProblem(names) : std::string();
}

ProgramSinks::~ProgramSinks() {
    app_.onShowRecording = nullptr;
    app_.onShowPublishing = nullptr;
    app_.onOpenHistory = nullptr;
}

}  // namespace visor
