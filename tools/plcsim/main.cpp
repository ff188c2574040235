// plcsim: a simulated controller for trying the monitor without hardware. It creates a
// pseudo-terminal (or listens on a real device), prints the path the monitor should open as its
// first line on standard output, then answers request frames like the controller would: each
// configured identifier at its own line speed, after the time the bytes would take on the line.
// Requests are cut from the byte stream by FrameDetector, answered by SimController, and the
// replies wait in a queue until their time comes; one ppoll() loop sleeps until the next event.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame_detector.h"
#include "serial_line.h"
#include "sim_controller.h"

namespace plcsim {
namespace {

using std::chrono::milliseconds;

constexpr auto HANGUP_RETRY = milliseconds(20);  // nobody holds the slave open: look again this often
// Counted from the time the reply is due.
constexpr auto NOISE_AFTER_REPLY = milliseconds(20);
// The pause that ends a short request on a pseudo-terminal, and the least pause used on a device.
constexpr auto PTY_SILENCE = milliseconds(5);

const char USAGE[] =
    "usage: plcsim [options]\n"
    "Simulated controller on a serial line. Creates a pseudo-terminal (or uses --device) and prints\n"
    "the path to open as the first line on standard output, then answers until SIGTERM or SIGINT.\n"
    "\n"
    "  --plc ID@BAUD  a controller with identifier ID (0..255) answering at BAUD bits/s; repeatable.\n"
    "                 Default: --plc 1@4800 --plc 2@4800 --plc 7@9600\n"
    "  --device PATH  listen on a real serial device instead of a pseudo-terminal\n"
    "  --line S       the device's settings: speed,parity(n/e/o),data bits,stop bits (default 4800,e,8,2)\n"
    "  --silent       never answer\n"
    "  --bad-check    answer with a wrong check byte\n"
    "  --extra-byte   send one byte more after each reply\n"
    "  --noise        write 1 to 8 random bytes 20 ms after each reply\n"
    "  --late MS      send each reply MS milliseconds later\n"
    "  --no-confirm   refuse writes: nothing is written and data byte 0 of the reply is 0, not 0xAA\n"
    "  --split MS     send each reply one byte at a time, MS milliseconds apart\n"
    "  --twice        send each reply twice in one write\n"
    "  --garbage N    send N bytes (0x5A) just before each reply, in the same write\n"
    "  --corrupt-every N  give every Nth reply a wrong check byte\n"
    "  --corrupt PCT  give each reply a wrong check byte with PCT % probability; at the end, print\n"
    "                 \"corrupted K of M replies\" on standard output\n"
    "  --verbose      log every request to standard error\n"
    "  --help         show this text\n";

struct PlcAtSpeed {
    int id;
    int baud;
};

// What the command line asked for. A 0 in any of the numbers means that the feature is off.
struct Options {
    std::vector<PlcAtSpeed> plcs;
    std::string device;
    std::string line = "4800,e,8,2";
    bool silent = false;
    bool badCheck = false;
    bool extraByte = false;
    bool noise = false;
    bool noConfirm = false;
    bool verbose = false;
    int lateMs = 0;
    int splitMs = 0;
    bool twice = false;
    int garbage = 0;
    int corruptEvery = 0;
    int corruptPercent = 0;
};

// Accepts a decimal number only if it fills the whole text and lies in low..high; "12x", an empty
// text and an overflow are refused. The value is left as it was on failure.
bool ParseInt(const char* text, long low, long high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// Options, or an exit code: 0 after --help, 2 for a mistake (explained on stderr).
bool ParseOptions(int argc, char** argv, Options& options, int& exitCode) {
    // Set for a mistake from the start, so each error branch only prints its message and returns
    // false; --help alone changes it.
    exitCode = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch and ends in the final
        // else as incomplete.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            exitCode = 0;
            return false;
        } else if (arg == "--plc" && hasValue) {
            const std::string plcOption = argv[++i];
            const auto at = plcOption.find('@');
            PlcAtSpeed plc{};
            unsigned long speed = 0;
            // "7@9600" splits into identifier 7 and speed 9600. A number in range is still refused
            // if SpeedOfBaud has no line speed for it.
            if (at == std::string::npos || !ParseInt(plcOption.substr(0, at).c_str(), 0, 255, plc.id) ||
                !ParseInt(plcOption.substr(at + 1).c_str(), 1, 1000000, plc.baud) ||
                !SpeedOfBaud(plc.baud, speed)) {
                std::fprintf(stderr, "plcsim: bad --plc '%s': expected ID@BAUD, ID 0..255, BAUD e.g. 4800\n",
                             plcOption.c_str());
                return false;
            }
            // Identifiers must be unique because Handle takes the first controller that matches; a
            // second one could not be reached.
            for (const auto& other : options.plcs)
                if (other.id == plc.id) {
                    std::fprintf(stderr, "plcsim: controller %d given twice\n", plc.id);
                    return false;
                }
            options.plcs.push_back(plc);
        } else if (arg == "--device" && hasValue) {
            options.device = argv[++i];
        } else if (arg == "--line" && hasValue) {
            options.line = argv[++i];
        } else if (arg == "--late" && hasValue) {
            if (!ParseInt(argv[++i], 0, 60000, options.lateMs)) {
                std::fprintf(stderr, "plcsim: bad --late '%s': milliseconds 0..60000\n", argv[i]);
                return false;
            }
        } else if (arg == "--split" && hasValue) {
            if (!ParseInt(argv[++i], 1, 1000, options.splitMs)) {
                std::fprintf(stderr, "plcsim: bad --split '%s': milliseconds 1..1000\n", argv[i]);
                return false;
            }
        } else if (arg == "--garbage" && hasValue) {
            if (!ParseInt(argv[++i], 1, 64, options.garbage)) {
                std::fprintf(stderr, "plcsim: bad --garbage '%s': bytes 1..64\n", argv[i]);
                return false;
            }
        } else if (arg == "--corrupt-every" && hasValue) {
            if (!ParseInt(argv[++i], 1, 1000000, options.corruptEvery)) {
                std::fprintf(stderr, "plcsim: bad --corrupt-every '%s': 1..1000000\n", argv[i]);
                return false;
            }
        } else if (arg == "--corrupt" && hasValue) {
            if (!ParseInt(argv[++i], 0, 100, options.corruptPercent)) {
                std::fprintf(stderr, "plcsim: bad --corrupt '%s': percent 0..100\n", argv[i]);
                return false;
            }
        } else if (arg == "--twice") {
            options.twice = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--bad-check") {
            options.badCheck = true;
        } else if (arg == "--extra-byte") {
            options.extraByte = true;
        } else if (arg == "--noise") {
            options.noise = true;
        } else if (arg == "--no-confirm") {
            options.noConfirm = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            std::fprintf(stderr, "plcsim: unknown or incomplete option '%s'\n%s", arg.c_str(), USAGE);
            return false;
        }
    }
    // The three defaults apply only when no --plc was given: a single --plc replaces them all.
    if (options.plcs.empty()) options.plcs = {{1, 4800}, {2, 4800}, {7, 9600}};
    return true;
}

// Signals only write a byte into this pipe; the loop sees it in ppoll() and ends.
int signalPipe[2] = {-1, -1};

// A signal handler may call only a few functions, and write() is one of them. The pipe does not
// block, so a full one cannot hang the handler; a byte already waiting there ends the loop just as
// well.
void OnSignal(int) {
    const char byte = 1;
    const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    (void)ignored;
}

bool InstallSignals() {
    if (::pipe(signalPipe) != 0) return false;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // A signal during ppoll() makes it fail with EINTR, which Run accepts; the byte in the pipe is
    // then found on the next round.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        if (::sigaction(sig, &action, nullptr) != 0) return false;
    return true;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    // Room for a space, two digits and the final NUL. The first cell has no space, so the text
    // neither begins nor ends with one.
    char cell[4];
    for (auto b : bytes) {
        std::snprintf(cell, sizeof cell, text.empty() ? "%02X" : " %02X", b);
        text += cell;
    }
    return text;
}

// Takes requests from the line through the detector, lets the addressed controller answer and
// writes the replies when they are due. It runs in one thread, so its queue and counters need no
// lock. It keeps references to the options and the line, which must outlive it.
class Simulator {
public:
    Simulator(const Options& options, SerialLine& line)
        : options_(options),
          line_(line),
          start_(Clock::now()),
          detector_(SilenceFor(line)),
          random_(std::random_device{}()) {
        // Each controller has the same starting time as the log, which is why start_ is set before
        // this.
        for (const auto& plc : options.plcs)
            plcs_.push_back(std::make_unique<SimController>(plc.id, plc.baud, start_));
    }

    // Each round sleeps until the next event, reads what came, closes a request that silence has
    // ended and writes what is due. It returns after a signal or when ppoll() fails.
    void Run() {
        bool hungUp = false;
        for (;;) {
            const auto now = Clock::now();
            auto wake = NextDeadline();
            // With the other side gone, its return is not announced by an event, so the sleep is
            // cut to the retry interval even if no deadline is near.
            if (hungUp && (!wake || *wake > now + HANGUP_RETRY)) wake = now + HANGUP_RETRY;
            pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {line_.fd(), POLLIN, 0}};
            // A line that is hung up reports POLLHUP at once and would make the loop spin, so that
            // round watches just the signal pipe. The round after it polls the line again.
            const int count = hungUp ? 1 : 2;
            timespec timeout{};
            if (::ppoll(fds, count, Timeout(wake, now, timeout), nullptr) < 0 && errno != EINTR) {
                std::perror("plcsim: ppoll");
                return;
            }
            // Looked at before the line: a signal ends the loop even under steady traffic, and
            // replies still queued are not sent.
            if (fds[0].revents & POLLIN) {
                Log("signal received, ending");
                return;
            }
            hungUp = false;
            // Data comes before the hang-up, since both can be reported together and the last
            // bytes would otherwise be lost.
            if (count == 2 && (fds[1].revents & POLLIN)) {
                hungUp = !ReadLine();
            } else if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR))) {
                hungUp = true;  // the monitor closed the slave; the path stays valid while we live
            }
            // Read again because ppoll() may have slept; with the time from the top of the loop,
            // the deadline that woke it would still seem to lie ahead.
            const auto later = Clock::now();
            // Checked after reading: bytes that have just arrived move the deadline on, so a
            // request is not cut in two because the loop woke late.
            if (auto silent = detector_.SilenceDeadline(); silent && *silent <= later) {
                std::size_t dropped = 0;
                auto request = detector_.OnSilence(dropped);
                if (dropped > 0) Log("dropped %zu byte(s) that form no request", dropped);
                if (request) Handle(*request);
            }
            WriteDue(later);
        }
    }

private:
    // A device gets the time of three characters, but at least 5 ms. With 12 bits a character,
    // 4800 bits/s gives 3 * 12 / 4800 = 7.5 ms, while 9600 gives 3.75 ms and is raised to 5. A
    // speed of 0 is taken as 1 to avoid dividing by zero.
    static Clock::duration SilenceFor(const SerialLine& line) {
        if (line.isPseudoTerminal()) return PTY_SILENCE;
        const auto framing = line.Framing();
        const auto threeChars =
            std::chrono::duration<double>(3.0 * framing.bitsPerChar / std::max(framing.baud, 1));
        return std::max<Clock::duration>(PTY_SILENCE,
                                         std::chrono::duration_cast<Clock::duration>(threeChars));
    }

    // Bytes for one write() and the earliest time it may happen.
    struct Pending {
        Clock::time_point due;
        Bytes bytes;
    };

    // The earlier of the end of silence and the first queued write; nothing if the detector holds
    // no bytes and the queue is empty. Looking at the front is enough because Schedule keeps the
    // queue sorted.
    std::optional<Clock::time_point> NextDeadline() const {
        std::optional<Clock::time_point> next = detector_.SilenceDeadline();
        if (!pending_.empty() && (!next || pending_.front().due < *next)) next = pending_.front().due;
        return next;
    }

    // To the nanosecond: a reply is due when its bytes would have crossed the line, and a poll()
    // timeout in whole milliseconds would make every reply up to a millisecond late. nullptr: no
    // deadline, wait for the line or a signal.
    static const timespec* Timeout(std::optional<Clock::time_point> wake, Clock::time_point now,
                                   timespec& out) {
        if (!wake) return nullptr;
        // A deadline already past becomes 0, so ppoll() returns at once; a negative timeout would
        // be an error. 1.25 s splits into 1 s and 250000000 ns.
        const auto ns =
            *wake <= now ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(*wake - now).count();
        out.tv_sec = static_cast<time_t>(ns / 1000000000);
        out.tv_nsec = static_cast<long>(ns % 1000000000);
        return &out;
    }

    // False when the other side is gone (no one holds the slave open).
    bool ReadLine() {
        std::uint8_t buffer[256];
        const ssize_t n = ::read(line_.fd(), buffer, sizeof buffer);
        if (n > 0) {
            // One read can complete several requests; they are handled in order of arrival. A
            // request still incomplete stays in the detector, and bytes beyond the 256 make the
            // next ppoll() return at once.
            for (const auto& request : detector_.Add(buffer, static_cast<std::size_t>(n), Clock::now()))
                Handle(request);
            return true;
        }
        // Nothing to read yet, or interrupted by a signal: the other side is still there. An end
        // of file or another error, such as the EIO Linux gives when no slave is open, counts as a
        // hang-up.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;
    }

    // Answers one request or logs why there is no answer. The frame's first bytes are the
    // identifier, the operation and, in a long frame, the block. Even a short frame has 7 bytes,
    // so reading the first two needs no check.
    void Handle(const Request& request) {
        // Asked for at each request, so a change of speed on the line counts from the next request
        // on.
        const auto framing = line_.Framing();
        const std::string head = Hex(request.bytes);
        const int id = request.bytes[0];
        const auto found =
            std::find_if(plcs_.begin(), plcs_.end(), [id](const auto& p) { return p->id() == id; });
        if (found == plcs_.end()) {
            Log("%s | %d bits/s | no controller %d: no answer", head.c_str(), framing.baud, id);
            return;
        }
        SimController& plc = **found;
        // A controller set to another speed stays silent; the monitor has to find the right speed
        // for each identifier.
        if (plc.baud() != framing.baud) {
            Log("%s | %d bits/s | controller %d listens at %d bits/s: no answer", head.c_str(), framing.baud,
                id, plc.baud());
            return;
        }
        if (options_.silent) {
            Log("%s | silent: no answer", head.c_str());
            return;
        }
        auto reply = plc.Answer(request.bytes, request.lastByte, !options_.noConfirm);
        if (!reply) {
            Log("%s | %s %d: no answer", head.c_str(), SimController::Describe(request.bytes[1]),
                request.bytes[1]);
            return;
        }
        // Counted only once there is a reply, so requests left unanswered do not shift which one
        // is the Nth.
        ++replies_;
        // Any one of the three options is enough. With --corrupt-every 3, replies 3, 6 and 9 are
        // spoiled. With --corrupt 25, a draw from 0 to 99 must fall in 0..24, which is 25 cases in
        // 100; at 100 every draw does.
        const bool corrupt = options_.badCheck ||
                             (options_.corruptEvery > 0 && replies_ % options_.corruptEvery == 0) ||
                             (options_.corruptPercent > 0 &&
                              std::uniform_int_distribution<int>(0, 99)(random_) < options_.corruptPercent);
        if (corrupt) {
            // Inverting all bits of the check byte guarantees a wrong value. This must come before
            // the extra byte is added, while the check byte is still the last one.
            reply->back() ^= 0xFF;
            ++corrupted_;
        }
        if (options_.extraByte) reply->push_back(0x55);
        // Taken here so that the extra byte counts towards the time on the line, while the garbage
        // and the repetition added further down do not.
        const std::size_t replyLength = reply->size();
        // A pseudo-terminal passes bytes at once, so wait for the time the request and the reply
        // would take on a real line. A real device takes that time by itself.
        Clock::duration wait{};
        if (line_.isPseudoTerminal() && framing.baud > 0) {
            // For 40 bytes in both directions, 12 bits a character and 4800 bits/s this is 480 /
            // 4800 = 0.1 s.
            const double seconds =
                static_cast<double>((request.bytes.size() + replyLength) * framing.bitsPerChar) /
                framing.baud;
            wait = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        }
        // Counted from the last byte of the request, not from now, so the silence that ended a
        // short frame and the time spent here are part of the wait and not added to it.
        const auto due = request.lastByte + wait + milliseconds(options_.lateMs);
        // For the log alone; a due time already past shows as 0.
        const auto inMs =
            std::max(0.0, std::chrono::duration<double, std::milli>(due - Clock::now()).count());
        if (request.bytes.size() == LONG_FRAME)
            Log("%s | %d bits/s, %d bits a character | controller %d %s block %d | reply in %.1f ms",
                head.c_str(), framing.baud, framing.bitsPerChar, id,
                SimController::Describe(request.bytes[1]), request.bytes[2], inMs);
        else
            Log("%s | %d bits/s, %d bits a character | controller %d %s, short frame | reply in %.1f ms",
                head.c_str(), framing.baud, framing.bitsPerChar, id,
                SimController::Describe(request.bytes[1]), inMs);
        if (corrupt) Log("the reply carries a wrong check byte");
        // Put in front after the check byte has been dealt with, so these bytes take no part in
        // it.
        if (options_.garbage > 0)
            reply->insert(reply->begin(), static_cast<std::size_t>(options_.garbage), 0x5A);
        if (options_.twice) reply->insert(reply->end(), reply->begin(), reply->end());
        // With --split 10 the first byte goes at the due time, the second 10 ms later and the
        // fourth 30 ms later.
        if (options_.splitMs > 0) {
            // One byte per write, each after its own pause: the monitor sees the reply in pieces.
            for (std::size_t k = 0; k < reply->size(); ++k)
                Schedule(due + milliseconds(options_.splitMs * static_cast<int>(k)), Bytes{(*reply)[k]});
        } else {
            Schedule(due, std::move(*reply));
        }
        // A separate entry in the queue, so it goes out in a write of its own.
        if (options_.noise) {
            Bytes noise(std::uniform_int_distribution<int>(1, 8)(random_));
            for (auto& b : noise)
                b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random_));
            Schedule(due + NOISE_AFTER_REPLY, std::move(noise));
        }
    }

    // Inserts behind entries with the same time, so equal times keep the order in which they were
    // scheduled. With 10, 20, 20 waiting, a new 15 goes after the 10 and a new 20 goes last.
    void Schedule(Clock::time_point due, Bytes bytes) {
        auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                                   [](Clock::time_point t, const Pending& p) { return t < p.due; });
        pending_.insert(at, Pending{due, std::move(bytes)});
    }

    // Sends everything due by now, earliest first, one write() per entry.
    void WriteDue(Clock::time_point now) {
        while (!pending_.empty() && pending_.front().due <= now) {
            const Bytes& bytes = pending_.front().bytes;
            const ssize_t n = ::write(line_.fd(), bytes.data(), bytes.size());
            // A failed or short write is logged and its entry removed all the same. Kept at the
            // front, it would stay due and the loop would try it again without a pause. The log
            // must come before the erase because bytes refers to the entry.
            if (n != static_cast<ssize_t>(bytes.size()))
                Log("could not write %zu byte(s): %s", bytes.size(),
                    n < 0 ? std::strerror(errno) : "short write");
            pending_.erase(pending_.begin());
        }
    }

    // The attribute lets the compiler check the arguments against the format; the hidden this
    // pointer counts as argument 1, so the format is number 2. Standard output is left alone
    // because its first line is the path.
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        if (!options_.verbose) return;
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        std::fprintf(stderr, "plcsim %10.1f ms: ", ms);
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }

    const Options& options_;
    SerialLine& line_;
    Clock::time_point start_;
    FrameDetector detector_;
    std::vector<std::unique_ptr<SimController>> plcs_;
    std::vector<Pending> pending_;  // sorted by due time
    std::mt19937 random_;
    long replies_ = 0;
    long corrupted_ = 0;

public:
    // For use after Run has returned. Prints only with --corrupt above 0, but its first number
    // also counts replies spoiled by --bad-check or --corrupt-every.
    void PrintCorruptionCount() const {
        if (options_.corruptPercent <= 0) return;
        std::printf("corrupted %ld of %ld replies\n", corrupted_, replies_);
        std::fflush(stdout);
    }
};

}  // namespace
}  // namespace plcsim

int main(int argc, char** argv) {
    using namespace plcsim;
    Options options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) return exitCode;

    SerialLine line;
    std::string error;
    const bool opened = options.device.empty() ? line.OpenPseudoTerminal(error)
                                               : line.OpenDevice(options.device, options.line, error);
    if (!opened) {
        std::fprintf(stderr, "plcsim: %s\n", error.c_str());
        return 1;
    }
    // Installed before the path is printed: a script may send SIGTERM as soon as it has read the
    // path, and that must already end the loop in order.
    if (!InstallSignals()) {
        std::perror("plcsim: signals");
        return 1;
    }
    std::printf("%s\n", line.path().c_str());
    // Standard output into a pipe is buffered, and without the flush a reader waiting for the path
    // would wait as long as the simulator runs.
    std::fflush(stdout);
    if (options.verbose) {
        for (const auto& plc : options.plcs)
            std::fprintf(stderr, "plcsim: controller %d at %d bits/s\n", plc.id, plc.baud);
    }

    // Declared after the options and the line it refers to, so it is destroyed before them.
    Simulator simulator(options, line);
    simulator.Run();
    simulator.PrintCorruptionCount();
    return 0;
}
