// SIGTERM and SIGINT (and SIGHUP, for a program whose terminal or session may go) as events of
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
    enum class HangUp { Ignored, Stops };
    explicit StopSignals(std::function<void()> onStop, HangUp hangUp = HangUp::Ignored);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool installed() const { return notifier_ != nullptr; }

private:
    std::function<void()> onStop_;
    bool hangUp_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace visor
