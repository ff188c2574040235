// The continuous recording: every read of an enabled panel, good or failed, becomes one line of
// that panel's CSV file in the chosen folder (record/record_csv.h), and every request of the
// broker to write a name one line of the writes' file beside them. Each line is handed to the
// system as it is made, so a killed program loses none, and the files are synced to the disk at
// most once a second, within a second of their newest line. A new file follows at the change of
// day and once a file passes the size limit. A full disk or a folder that went away stops the
// recording with one message; the acquisition never waits for it and never learns of it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "link/panel_data.h"
#include "monitor/main_window_controls.h"
#include "platform/append_file.h"
#include "platform/event_loop.h"
#include "reading/panel_reading.h"
#include "record/record_csv.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

constexpr int RECORD_SYNC_PERIOD_MS = 1000;
// A file's end read to tell whether its last line is whole.
constexpr std::size_t RECORD_TAIL_CHECKED = 4096;
// Names tried for a new file before the recording gives up (record_csv.h, RecordFileName).
constexpr int RECORD_NAME_ATTEMPTS = 9;

struct RecordingStatus {
    bool running = false;
    std::string folder;
    std::string fileName;   // the file opened last (name only)
    long long rows = 0;     // lines of reads written since the start
    long long bytes = 0;    // bytes written since the start
    long long dropped = 0;  // lines of reads dropped since the start: the disk could not keep up
    std::string failure;    // why the recording stopped by itself; empty otherwise
};

class Recording {
public:
    using UtcOffset = std::function<int(long long utcMs)>;
    // Each line is made from one reading alone; the time of the file's day and name is its wall
    // clock.
    Recording(EventLoop& events, AppendFiles& files, UtcOffset utcOffset = SystemUtcOffsetMinutes);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Starts writing into `folder`, a new file per panel at its first line; files past
    // `maxFileBytes` are followed by new ones. False, with the reason in Spanish in `error`, when
    // the folder cannot be used (nothing starts then).
    bool Start(const std::string& folder, long long maxFileBytes, std::string& error);
    // The name of the line the readings come over ("COM2"), which goes into the files' names; asked at
    // each new file.
    std::function<std::string()> lineName = [] { return std::string("COM1"); };
    // Syncs and closes the files. Nothing when not running.
    void Stop();
    const RecordingStatus& status() const { return status_; }

    // A read of a panel, good or failed, as the program announces it: one line of its file.
    void PanelRead(const PanelReading& reading);
    // A request of the broker to write, as it was answered: one line of the writes' file
    // (record_csv.h, RecordedWrite), which is opened at the first one.
    void BrokerWrite(const RecordedWrite& write);

    // Called once when the recording stops by itself, with the message for the operator.
    std::function<void(const std::string&)> onFailure;
    // Called once a start when the first line is dropped because the disk cannot keep up.
    std::function<void(const std::string&)> onWarning;
    // Called at each start, stop and new file, and once a second while lines are written (at
    // their sync), for the views of the status.
    std::function<void()> onChange;

private:
    struct PanelFile {
        std::unique_ptr<AppendFile> file;
        std::string path;
        int day = 0;                 // the local day its lines belong to, as yyyymmdd
        std::string header;          // the header line of the lines to come
        HeaderInputs headerInputs;   // what `header` was made from (a panel's file)
        bool headerWritten = false;  // the file has `header` above its last line
        bool unsynced = false;
    };

    void writeLine(const PanelReading& reading);
    // Sets the header line the next lines of file `index` go under.
    void setHeader(PanelFile& f, std::string header);
    // Appends `line` to file `index` (a panel, or RECORD_WRITES_FILE), after its header line when
    // the file does not have it yet, opening a new file at the change of day and past the size
    // limit.
    void appendLine(int index, const LocalTime& t, long long wallClockMs, const std::string& line);
    bool openFile(PanelFile& f, int p, const LocalTime& t, const LocalTime& utc);
    void syncAll();
    void fail(const std::string& message);
    void failWriting(const std::string& path, int errorNumber);
    void closeAll();
    void changed() {
        if (onChange) onChange();
    }

    EventLoop& events_;
    AppendFiles& files_;
    UtcOffset utcOffset_;
    long long maxFileBytes_ = 0;
    std::array<PanelFile, PANEL_COUNT + 1> panels_;  // the panels' files, then the writes' file
    std::unique_ptr<Timer> syncTimer_;
    RecordingStatus status_;
};

}  // namespace visor
