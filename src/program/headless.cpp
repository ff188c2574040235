#include "program/headless.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "files/equ_symbols.h"
#include "files/settings_file.h"
#include "link/frame_link.h"
#include "platform/stored_files.h"
#include "platform/system_text.h"
#include "record/record_settings.h"

namespace visor {

namespace {

std::string FileReadFailure(const std::string& path, int errorNumber) {
    return "no se puede leer " + path + ": " + SystemErrorText(errorNumber);
}

}  // namespace

TimedLines::TimedLines(EventLoop& events, Sink sink, Offset offset)
    : events_(events), sink_(std::move(sink)), offset_(std::move(offset)) {}

void TimedLines::Write(const std::string& text) {
    const long long now = events_.wallClockMs();
    std::string line = IsoTimestamp(ToLocalTime(now, offset_(now))) + " " + text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    sink_(line);
}

void HeadlessDesktop::messageBox(const std::string& text, int, const std::string&) { lines_.Write(text); }

std::string HeadlessDesktop::inputBox(const std::string&, const std::string&, const std::string&) {
    return "";
}

Answer HeadlessDesktop::questionBox(const std::string&, int, const std::string&, Answer defaultButton) {
    return defaultButton;
}

Answer HeadlessDesktop::choiceBox(const std::string&, int, const std::string&, Answer defaultButton) {
    return defaultButton;
}

std::optional<std::string> HeadlessDesktop::openFileDialog(const FileDialogRequest&) { return std::nullopt; }

std::optional<std::string> HeadlessDesktop::saveFileDialog(const FileDialogRequest&) { return std::nullopt; }

// Nothing in a run without windows ends the program this way; should anything, it ends at once.
void HeadlessDesktop::terminate() { std::exit(0); }

HeadlessRun::HeadlessRun(VisorApp& app, ProgramSinks& sinks, TimedLines& lines)
    : app_(app),
      sinks_(sinks),
      lines_(lines),
      logged_(app.link.errorLog.lineLogged.connect([this](const std::string& line) { lines_.Write(line); })),
      exchanged_(app.link.acquisition.blockExchanged.connect([this](int, bool) { exchanged(); })) {
    // A full disk or a folder gone stops the recording with one message; the reading goes on,
    // and the recording is tried again once a minute.
    sinks_.record.onFailure = [this](const std::string& message) { recordingFailed(message); };
    sinks_.record.onChange = [this] { recordingChanged(); };
    recordRetry_ = lines_.events().createTimer([this] { retryRecording(); });
    sinks_.record.onWarning = [this](const std::string& message) { lines_.Write(message); };
}

HeadlessRun::~HeadlessRun() {
    sinks_.record.onFailure = nullptr;
    sinks_.record.onChange = nullptr;
    sinks_.record.onWarning = nullptr;
}

std::string HeadlessRun::Prepare(const HeadlessOptions& options) {
    // Everything the options name is checked before the port is touched.
    const std::string settingsPath = app_.settingsPath();
    const StoredFileRead settings = ReadRegularFile(settingsPath);
    if (!settings.ok && !PathExists(settingsPath))
        return "no se encuentra la configuración " + settingsPath +
               ": guárdela con el programa con ventanas o indique otra con --settings";
    if (!settings.ok) return FileReadFailure(settingsPath, settings.errorNumber);
    if (!DecodeSettings(settings.bytes)) return settingsPath + " está dañado";

    EquFileDecoding equ;
    if (!options.equFile.empty()) {
        const StoredFileRead read = ReadRegularFile(options.equFile);
        if (!read.ok) return FileReadFailure(options.equFile, read.errorNumber);
        equ = DecodeEquFile(std::string(read.bytes.begin(), read.bytes.end()));
        if (!equ.complete)
            return options.equFile + " tiene " + std::to_string(equ.linesRead) +
                   " líneas; un archivo EQU tiene " + std::to_string(EQU_FILE_LINES);
        // A file the panels and the recording take as it is, but the broker may not.
        EquNames table{};
        std::copy(equ.names.begin(), equ.names.end(), table.begin());
        if (const std::string refused = sinks_.PublishingRefusal(table); !refused.empty())
            return options.equFile + ": " + refused;
    }

    const std::string& folder = options.recordDirectory;
    if (!folder.empty()) {
        std::error_code failure;
        if (!std::filesystem::exists(folder, failure)) return "no existe la carpeta " + folder;
        if (!std::filesystem::is_directory(folder, failure)) return folder + " no es una carpeta";
        if (!DirectoryWritable(folder)) return "no se puede escribir en la carpeta " + folder;
    }

    if (!folder.empty()) {
        // The file size limit the windows last recorded with, from the recording's own settings.
        RecordSettings record;
        std::string error;
        if (!LoadRecordSettings(sinks_.record.form.settingsPath(), record, error)) return error;
        recordFolder_ = folder;
        recordFileBytes_ = record.maxFileMegabytes * 1024LL * 1024LL;
        if (!sinks_.record.recording.Start(folder, recordFileBytes_, error)) return error;
        lines_.Write("grabando en " + folder + " (archivos de hasta " +
                     std::to_string(record.maxFileMegabytes) + " MB)");
    }

    // The windowed program's start-up, which opens the port the settings name.
    app_.Start();
    app_.link.port.AwaitDevice();
    portWasOpen_ = app_.link.frames.port().isOpen();
    if (!options.equFile.empty()) {
        std::copy(equ.names.begin(), equ.names.end(), app_.files.equNames.begin());
        for (int p = 0; p < PANEL_COUNT; ++p) {
            app_.mainForm.view.FillEquColumn(p);
            app_.mainForm.view.RefreshBindingLists(p);
        }
    }
    return "";
}

void HeadlessRun::Run() {
    if (!stopRequested_) {
        const LinkSettings& link = app_.link.frames.settings;
        lines_.Write("leyendo por el puerto " + std::to_string(link.comPort) + " (" + PortSettingsText(link) +
                     ")");
        // Returns when Stop has ended the loop.
        app_.mainForm.Recibir();
    }
    finish();
    lines_.Write("lectura detenida");
}

void HeadlessRun::exchanged() {
    const bool open = app_.link.frames.port().isOpen();
    if (open && !portWasOpen_)
        lines_.Write("el puerto " + std::to_string(app_.link.frames.settings.comPort) + " está abierto");
    portWasOpen_ = open;
}

void HeadlessRun::recordingFailed(const std::string& message) {
    const bool again = resuming_;
    resuming_ = false;
    lines_.Write(again ? "la grabación sigue detenida: " + message + " Se reintenta en un minuto."
                       : message + " Se reintenta cada minuto.");
    if (!stopRequested_) recordRetry_->setInterval(RECORD_RETRY_MS);
}

void HeadlessRun::retryRecording() {
    if (stopRequested_ || sinks_.record.recording.status().running) return recordRetry_->setInterval(0);
    std::string error;
    if (!sinks_.record.recording.Start(recordFolder_, recordFileBytes_, error)) {
        lines_.Write("la grabación sigue detenida: " + error + " Se reintenta en un minuto.");
        return;
    }
    recordRetry_->setInterval(0);
    resuming_ = true;  // said once a line is written
}

void HeadlessRun::recordingChanged() {
    const RecordingStatus& status = sinks_.record.recording.status();
    if (!resuming_ || !status.running || status.rows == 0) return;
    resuming_ = false;
    lines_.Write("la grabación sigue en " + recordFolder_ + " (" + status.fileName + ")");
}

void HeadlessRun::Stop() {
    stopRequested_ = true;
    app_.link.acquisition.RequestStop();
}

void HeadlessRun::finish() {
    sinks_.record.recording.Stop();
    SerialPort& port = app_.link.frames.port();
    if (port.isOpen()) port.close();
}

}  // namespace visor
