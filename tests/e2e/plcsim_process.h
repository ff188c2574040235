// The simulated controller as a child process of a test; its first line of output is the path of
// the line to open.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace visor::test {

class Plcsim {
public:
    explicit Plcsim(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), PLCSIM_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, PLCSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
        // The first line, within a few seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char c;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (::read(stdout_, &c, 1) != 1 || c == '\n') break;
            path_ += c;
        }
    }
    ~Plcsim() {
        if (pid_ > 0) Stop();
        if (stdout_ >= 0) ::close(stdout_);
    }

    const std::string& path() const { return path_; }

    // What it printed after its first line, up to its end: call after Stop().
    std::string restOfOutput() {
        std::string rest;
        char buffer[256];
        for (ssize_t n; (n = ::read(stdout_, buffer, sizeof buffer)) > 0;) rest.append(buffer, buffer + n);
        return rest;
    }

    // SIGTERM, then the exit status (-1 if it had to be killed).
    int Stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string path_;
};

}  // namespace visor::test
