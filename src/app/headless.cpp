#include "app/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include "files/equ_symbols.h"
#include "files/settings_file.h"
#include "link/frame_link.h"
#include "platform/stored_files.h"
#include "platform/system_text.h"

namespace visor {

namespace {

std::string TwoDigits(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string ReadFailure(const std::string& path, int errorNumber) {
    return "no se puede leer " + path + ": " + SystemErrorText(errorNumber);
}

}  // namespace

std::string IsoLocalTime(long long msSinceEpoch, int utcOffsetMinutes) {
    using namespace std::chrono;
    const long long localMs = msSinceEpoch + utcOffsetMinutes * 60000LL;
    const sys_time<milliseconds> local{milliseconds{localMs}};
    const sys_days day = floor<days>(local);
    const year_month_day date{day};
    const long long inDay = (local - day).count();
    const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
    std::string ms = std::to_string(inDay % 1000);
    ms.insert(0, 3 - ms.size(), '0');
    return std::to_string(static_cast<int>(date.year())) + "-" +
           TwoDigits(static_cast<unsigned>(date.month())) + "-" +
           TwoDigits(static_cast<unsigned>(date.day())) + "T" + TwoDigits(inDay / 3600000) + ":" +
           TwoDigits(inDay / 60000 % 60) + ":" + TwoDigits(inDay / 1000 % 60) + "." + ms +
           (utcOffsetMinutes < 0 ? "-" : "+") + TwoDigits(offset / 60) + ":" + TwoDigits(offset % 60);
}

int LocalUtcOffsetMinutes(long long msSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(msSinceEpoch / 1000);
    // The program has one thread: the shared result of each call is copied before the next.
    const std::tm local = *std::localtime(&t);
    const std::tm utc = *std::gmtime(&t);
    int days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    return days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
}

TimedLines::TimedLines(EventLoop& events, Sink sink, Offset offset)
    : events_(events), sink_(std::move(sink)), offset_(std::move(offset)) {}

void TimedLines::Write(const std::string& text) {
    const long long now = events_.wallClockMs();
    std::string line = IsoLocalTime(now, offset_(now)) + " " + text;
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

HeadlessRun::HeadlessRun(VisorApp& app, TimedLines& lines, HeadlessRecording recording)
    : app_(app),
      lines_(lines),
      recording_(std::move(recording)),
      logged_(app.link.errorLog.lineLogged.connect([this](const std::string& line) { lines_.Write(line); })),
      exchanged_(app.link.acquisition.blockExchanged.connect([this](int, bool) { exchanged(); })) {}

std::string HeadlessRun::Prepare(const HeadlessOptions& options) {
    // Everything the options name is checked before the port is touched.
    const std::string settingsPath = app_.settingsPath();
    const StoredFileRead settings = ReadRegularFile(settingsPath);
    if (!settings.ok && !PathExists(settingsPath))
        return "no se encuentra la configuración " + settingsPath +
               ": guárdela con el programa con ventanas o indique otra con --settings";
    if (!settings.ok) return ReadFailure(settingsPath, settings.errorNumber);
    if (!DecodeSettings(settings.bytes)) return settingsPath + " está dañado";

    EquFileDecoding equ;
    if (!options.equFile.empty()) {
        const StoredFileRead read = ReadRegularFile(options.equFile);
        if (!read.ok) return ReadFailure(options.equFile, read.errorNumber);
        equ = DecodeEquFile(std::string(read.bytes.begin(), read.bytes.end()));
        if (!equ.complete)
            return options.equFile + " tiene " + std::to_string(equ.linesRead) +
                   " líneas; un archivo EQU tiene " + std::to_string(EQU_FILE_LINES);
    }

    const std::string& folder = options.recordDirectory;
    if (!folder.empty()) {
        std::error_code failure;
        if (!std::filesystem::exists(folder, failure)) return "no existe la carpeta " + folder;
        if (!std::filesystem::is_directory(folder, failure)) return folder + " no es una carpeta";
        if (!DirectoryWritable(folder)) return "no se puede escribir en la carpeta " + folder;
    }

    // The windowed program's start-up, which opens the port the settings name.
    app_.Start();
    app_.link.port.AwaitDevice();
    portWasOpen_ = app_.link.frames.port().isOpen();
    if (!options.equFile.empty()) {
        std::copy(equ.names.begin(), equ.names.end(), app_.files.equNames.begin());
        for (int p = 0; p < PANEL_COUNT; ++p) {
            app_.monitor.view.FillEquColumn(p);
            app_.monitor.view.RefreshBindingLists(p);
        }
    }
    if (!folder.empty()) {
        if (!recording_.start) {
            lines_.Write("esta versión no graba: se lee sin grabar");
        } else if (std::string error = recording_.start(folder); !error.empty()) {
            finish();
            return error;
        } else {
            recordingStarted_ = true;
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
        app_.monitor.Recibir();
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

void HeadlessRun::Stop() {
    stopRequested_ = true;
    app_.link.acquisition.RequestStop();
}

void HeadlessRun::finish() {
    if (recordingStarted_) {
        recording_.stop();
        recordingStarted_ = false;
    }
    SerialPort& port = app_.link.frames.port();
    if (port.isOpen()) port.close();
}

}  // namespace visor
