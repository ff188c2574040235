// SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C, the terminal or session gone) as events of
// the Qt event loop: the signal handler only writes a byte to a pipe, and a socket notifier on its
// other end calls `onStop` from the loop, where the program may do anything. So the signal reaches
// the program also while it waits inside an exchange.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace visor {

class StopSignals : public QObject {
public:
    // Installs the handlers; installed() is false (after a line on standard error) when the pipe
    // could not be made.
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool installed() const { return notifier_ != nullptr; }

private:
    std::function<void()> onStop_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace visor
