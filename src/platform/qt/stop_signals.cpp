#include "platform/qt/stop_signals.h"

#include <QSocketNotifier>

#if defined(_WIN32)

namespace visor {
// Windows has no SIGTERM to wait for: the console's Ctrl+C ends the program as it always does.
StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {}
StopSignals::~StopSignals() = default;
}  // namespace visor

#else

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace visor {

namespace {

// The pipe's ends; one set of handlers for the process.
int stopPipe[2] = {-1, -1};

void OnSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a stop that has not been read.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    if (::pipe(stopPipe) != 0) {
        std::fprintf(stderr, "visor: no se pueden esperar las señales: %s\n", std::strerror(errno));
        return;
    }
    for (const int fd : stopPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier_ = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        while (::read(stopPipe[0], bytes, sizeof bytes) > 0) {
        }
        onStop_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

StopSignals::~StopSignals() {
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : stopPipe) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace visor

#endif
