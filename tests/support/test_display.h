// A private X display for a test: Xvfb chooses a free display number itself and tells it through
// -displayfd, so two test runs on one machine never take the same number.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "test_child.h"

namespace visor::test {

class TestDisplay {
public:
    TestDisplay() {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        // The write end is inherited by Xvfb alone; the read end is not.
        ::fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
        xvfb_ = std::make_unique<TestChild>(
            "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", std::to_string(pipeFds[1]), "-screen",
                                                      "0", "1280x1024x24", "-nolisten", "tcp"});
        ::close(pipeFds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{pipeFds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c;
            if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(pipeFds[0]);
        if (!number.empty()) name_ = ":" + number;
    }

    // ":N", or empty when Xvfb did not start.
    const std::string& name() const { return name_; }
    // The display goes away at once, as when an X server dies.
    void Kill() { xvfb_->Kill(); }

private:
    std::unique_ptr<TestChild> xvfb_;
    std::string name_;
};

}  // namespace visor::test
