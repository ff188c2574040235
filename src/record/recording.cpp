// Each line is made whole in memory and handed to the system in one append; the sync timer runs
// only while some file has lines not yet synced, so a recording of an idle line costs nothing.
#include "record/recording.h"

#include <cerrno>

#include "platform/system_text.h"

namespace visor {

namespace {

// The local day of `t` as yyyymmdd, compared at every line.
int DayNumber(const LocalTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

bool DiskFull(int errorNumber) {
#if defined(EDQUOT)
    if (errorNumber == EDQUOT) return true;
#endif
    return errorNumber == ENOSPC || errorNumber == EFBIG;
}

// Something that is not a file to continue took the name (a link, a pipe, a folder, a file with
// other names): it is left alone and the next name taken.
bool NameTaken(int errorNumber) {
    return errorNumber == ELOOP || errorNumber == EINVAL || errorNumber == EISDIR || errorNumber == EMLINK ||
           errorNumber == EEXIST;
}

}  // namespace

Recording::Recording(EventLoop& events, AppendFiles& files, UtcOffset utcOffset)
    : events_(events), files_(files), utcOffset_(std::move(utcOffset)) {
    syncTimer_ = events_.createTimer([this] { syncAll(); });
}

Recording::~Recording() {
    onFailure = nullptr;
    onWarning = nullptr;
    onChange = nullptr;
    Stop();
}

bool Recording::Start(const std::string& folder, long long maxFileBytes, std::string& error) {
    if (status_.running) Stop();
    if (folder.empty()) {
        error = "Elija la carpeta donde grabar el registro.";
        return false;
    }
    if (!files_.isFolder(folder)) {
        error = "La carpeta " + folder + " no existe.";
        return false;
    }
    if (!files_.canCreateIn(folder)) {
        error = "No se puede grabar en la carpeta " + folder + ": " + SystemErrorText(EACCES) + ".";
        return false;
    }
    status_ = RecordingStatus{};
    status_.running = true;
    status_.folder = folder;
    maxFileBytes_ = maxFileBytes;
    changed();
    return true;
}

void Recording::Stop() {
    if (!status_.running) return;
    syncAll();
    closeAll();
    status_.running = false;
    changed();
}

void Recording::PanelRead(const PanelReading& reading) {
    if (status_.running && reading.panel >= 0 && reading.panel < PANEL_COUNT) writeLine(reading);
}

void Recording::BrokerWrite(const RecordedWrite& write) {
    if (!status_.running) return;
    const LocalTime t = ToLocalTime(write.wallClockMs, utcOffset_(write.wallClockMs));
    PanelFile& f = panels_[RECORD_WRITES_FILE];
    setHeader(f, WritesHeaderLine());
    appendLine(RECORD_WRITES_FILE, t, write.wallClockMs, WriteLine(t, write));
}

void Recording::writeLine(const PanelReading& reading) {
    const LocalTime t = ToLocalTime(reading.wallClockMs, utcOffset_(reading.wallClockMs));
    PanelFile& f = panels_[static_cast<std::size_t>(reading.panel)];
    // The header is made again only when what it is made from changed, not at every read.
    if (!SameHeaderInputs(f.headerInputs, reading)) {
        setHeader(f, HeaderLine(reading));
        f.headerInputs = HeaderInputsOf(reading);
    }
    appendLine(reading.panel, t, reading.wallClockMs, ReadLine(t, reading));
}

void Recording::setHeader(PanelFile& f, std::string header) {
    if (header == f.header) return;
    f.header = std::move(header);
    f.headerWritten = false;
}

void Recording::appendLine(int p, const LocalTime& t, long long now, const std::string& line) {
    PanelFile& f = panels_[static_cast<std::size_t>(p)];
    const bool newDay = f.file && f.day != DayNumber(t);
    const bool full = f.file && f.file->size() >= maxFileBytes_;
    if (f.file && (newDay || full)) {
        if (f.unsynced && !f.file->sync()) return failWriting(f.path, f.file->errorNumber());
        f.file.reset();
    }
    std::string text;
    const bool opened = !f.file;
    if (opened) {
        if (!openFile(f, p, t, ToLocalTime(now, 0))) return;
        if (f.file->size() == 0) text = CSV_BYTE_ORDER_MARK;
    }
    if (!f.headerWritten) text += f.header;
    text += line;
    if (!f.file->append(text)) {
        if (f.file->errorNumber() != EAGAIN) return failWriting(f.path, f.file->errorNumber());
        // The writer's queue is full: the disk cannot keep up. The line is counted, said once.
        if (++status_.dropped == 1 && onWarning)
            onWarning("El disco no da abasto: se descartan lecturas de la grabación en " + status_.folder +
                      " (se cuentan en el estado).");
        return;
    }
    f.headerWritten = true;
    f.unsynced = true;
    ++status_.rows;
    status_.bytes += static_cast<long long>(text.size());
    if (syncTimer_->interval() == 0) syncTimer_->setInterval(RECORD_SYNC_PERIOD_MS);
    // The views follow the count at each sync, once a second, and a new file at once: redrawing
    // the sign for every line would cost more than writing it.
    if (opened) changed();
}

bool Recording::openFile(PanelFile& f, int p, const LocalTime& t, const LocalTime& utc) {
    // The name of the moment, or the next one (with its milliseconds, then a number) when what
    // has it cannot be continued: a file whose last line is torn (left as it is) or that is
    // already full, or something that is not a file of ours (a link, a pipe) planted there.
    for (int attempt = 0; attempt < RECORD_NAME_ATTEMPTS; ++attempt) {
        const std::string name = RecordFileName(utc, lineName(), p, attempt);
        const std::string path = status_.folder + "/" + name;
        if (files_.exists(path) && !EndsWithWholeLine(files_.tail(path, RECORD_TAIL_CHECKED))) continue;
        int error = 0;
        std::unique_ptr<AppendFile> file = files_.open(path, error);
        if (!file) {
            if (!files_.isFolder(status_.folder)) {
                fail("La carpeta " + status_.folder + " ya no está: la grabación se detuvo.");
            } else if (NameTaken(error)) {
                continue;
            } else {
                fail("No se puede crear " + path + ": " + SystemErrorText(error) +
                     ". La grabación se detuvo.");
            }
            return false;
        }
        if (file->size() >= maxFileBytes_) continue;
        f.file = std::move(file);
        f.path = path;
        f.day = DayNumber(t);
        f.headerWritten = false;
        f.unsynced = false;
        status_.fileName = name;
        return true;
    }
    fail("No se puede crear un archivo nuevo en " + status_.folder + ": " + SystemErrorText(EEXIST) +
         ". La grabación se detuvo.");
    return false;
}

void Recording::syncAll() {
    for (PanelFile& f : panels_) {
        if (!f.file) continue;
        // A file that lost its name (its folder removed or unmounted) would swallow every line.
        if (!f.file->stillNamed()) {
            fail("La carpeta " + status_.folder + " ya no está: la grabación se detuvo.");
            return;
        }
        if (!f.unsynced) continue;
        if (!f.file->sync()) return failWriting(f.path, f.file->errorNumber());
        f.unsynced = false;
    }
    // The next line starts the count again.
    syncTimer_->setInterval(0);
    changed();
}

void Recording::closeAll() {
    for (PanelFile& f : panels_) {
        f.file.reset();
        f.headerWritten = false;
        f.unsynced = false;
    }
    syncTimer_->setInterval(0);
}

void Recording::failWriting(const std::string& path, int errorNumber) {
    if (DiskFull(errorNumber)) {
        fail("El disco está lleno: la grabación en " + status_.folder +
             " se detuvo. Lo grabado hasta ahora está completo.");
    } else if (!files_.isFolder(status_.folder)) {
        fail("La carpeta " + status_.folder + " ya no está: la grabación se detuvo.");
    } else {
        fail("No se puede escribir " + path + ": " + SystemErrorText(errorNumber) +
             ". La grabación se detuvo.");
    }
}

void Recording::fail(const std::string& message) {
    closeAll();
    status_.running = false;
    status_.failure = message;
    if (onFailure) onFailure(message);
    changed();
}

}  // namespace visor
