// The program without windows (`visor --headless`): the same application object, reading the
// controller from the start until it is told to end. It reads the settings file as the windowed
// program does (port, line settings, the three panels) but never writes it: it is a service that
// uses the operator's settings, and what the operator saves with the windows must not be replaced
// by a copy the service loaded at its start. What the windows would show in the error log, and
// the message boxes would show, goes out as lines with the time. A port that cannot be opened is
// tried again at every exchange, as a device that went away is, so that a device plugged in later
// is read as soon as it is there.
//
// Start-up: Prepare (settings, EQU file, recording folder; any fault ends the run before it
// starts), then Run, which is "Recibir" and returns once Stop has ended the loop; the recording
// and the port are closed on the way out. A recording stopped by a full disk or a folder that went
// away is started again once a minute (nobody is there to press "Iniciar"), with one line each
// time it fails and one when it records again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/visor_app.h"
#include "forms/signal.h"
#include "link/comm_error_log.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "program/program_sinks.h"
#include "record/record_csv.h"

namespace visor {

// How long a recording stopped by a full disk or a folder gone waits before it is tried again.
constexpr int RECORD_RETRY_MS = 60000;

// One line per event, the local time first as the recording writes it
// ("2026-12-22T13:00:00.250+01:00"), for standard error or the system journal.
class TimedLines {
public:
    using Sink = std::function<void(const std::string& line)>;
    using Offset = std::function<int(long long msSinceEpoch)>;
    TimedLines(EventLoop& events, Sink sink, Offset offset = SystemUtcOffsetMinutes);

    // `text` on one line: line breaks inside it become blanks.
    void Write(const std::string& text);
    EventLoop& events() { return events_; }

private:
    EventLoop& events_;
    Sink sink_;
    Offset offset_;
};

// The desktop of a program without a screen: a message box becomes a line, a question takes its
// default answer, an input box or a file dialog is cancelled.
class HeadlessDesktop : public Desktop {
public:
    explicit HeadlessDesktop(TimedLines& lines) : lines_(lines) {}

    void messageBox(const std::string& text, int style, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;
    Answer questionBox(const std::string& text, int style, const std::string& title,
                       Answer defaultButton) override;
    Answer choiceBox(const std::string& text, int style, const std::string& title,
                     Answer defaultButton) override;
    std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
    ScreenSize screenSize() const override { return {1024 * 15, 768 * 15}; }
    void setBusyCursor(bool) override {}
    [[noreturn]] void terminate() override;

private:
    TimedLines& lines_;
};

struct HeadlessOptions {
    std::string recordDirectory;  // empty: nothing is recorded
    std::string equFile;          // empty: the addresses have no names
};

class HeadlessRun {
public:
    HeadlessRun(VisorApp& app, ProgramSinks& sinks, TimedLines& lines);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // Reads the settings file (it must exist and be whole), starts the recording (files of the size
    // the windows last recorded with), opens the port and loads the EQU file. "" when all is ready; otherwise
    // what is wrong, in Spanish, and the run must end without starting.
    std::string Prepare(const HeadlessOptions& options);
    // Reads the controller ("Recibir") until Stop; then closes the recording and the port.
    void Run();
    // SIGTERM or SIGINT: the exchange in progress ends, the loop stops at its next turn. Before
    // Run, Run returns at once.
    void Stop();

    bool stopped() const { return stopRequested_; }

private:
    // The port's failures are logged as they happen; its return is said here.
    void exchanged();
    // The recording stopped by itself: said, and tried again a minute later.
    void recordingFailed(const std::string& message);
    void retryRecording();
    void recordingChanged();
    std::string loadEquFile(const std::string& path);
    void finish();

    VisorApp& app_;
    ProgramSinks& sinks_;
    TimedLines& lines_;
    bool stopRequested_ = false;
    bool portWasOpen_ = false;
    std::string recordFolder_;
    long long recordFileBytes_ = 0;
    std::unique_ptr<Timer> recordRetry_;
    bool resuming_ = false;  // started again, not yet written a line
    Connection logged_, exchanged_;
};

}  // namespace visor
