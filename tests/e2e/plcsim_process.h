// The simulated controller as a child process of a test; its first line of output is the path of
// the line to open. A terminal that a live process's lock file names is kept aside while plcsim is
// started again, so that the test gets a terminal of a number nobody holds; a stale lock that the
// programs of a test leave on its terminal (a program killed on purpose) goes with plcsim.
#pragma once

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "serial_lock.h"
#include "test_child.h"

namespace visor::test {

class Plcsim {
public:
    explicit Plcsim(std::vector<std::string> args) {
        std::vector<std::unique_ptr<TestChild>> locked;
        for (int attempt = 0; attempt < 20; ++attempt) {
            child_ = std::make_unique<TestChild>(PLCSIM_PATH, args);
            path_.clear();
            // The first line, within a few seconds (more on a loaded machine).
            if (!child_->WaitForOutput("\n", std::chrono::seconds(20))) break;
            const std::string out = child_->standardOutput();
            path_ = out.substr(0, out.find('\n'));
            if (!SerialLockHeld(path_)) break;
            locked.push_back(std::move(child_));
        }
        // Had every terminal a lock, the last is the test's: its opening then fails and says so.
        if (!child_ && !locked.empty()) {
            child_ = std::move(locked.back());
            locked.pop_back();
        }
        // Those kept aside end now; their terminals' numbers are no longer ours.
    }

    // Ended by SIGTERM, so that what it reports at its end is seen.
    ~Plcsim() {
        if (child_ && child_->running()) Stop();
        if (!path_.empty()) RemoveStaleSerialLock(path_);
    }

    const std::string& path() const { return path_; }

    // What it printed after its first line, up to its end: call after Stop().
    std::string restOfOutput() const {
        const std::string out = child_->standardOutput();
        const auto end = out.find('\n');
        return end == std::string::npos ? "" : out.substr(end + 1);
    }

    // SIGTERM, then the exit status (-1 if it had to be killed).
    int Stop() {
        const int status = child_->End(SIGTERM, std::chrono::seconds(15));
        return status > 128 ? -1 : status;
    }

    pid_t pid() const { return child_->pid(); }

private:
    std::unique_ptr<TestChild> child_;
    std::string path_;
};

}  // namespace visor::test
