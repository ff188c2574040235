// A program a test or a benchmark starts (the program itself, the simulated controller, a broker,
// a display), with its standard output and standard error each kept in a file of their own, so
// that a child that writes much never blocks on a full pipe and nothing it said is lost. Tests use
// TestChild (test_child.h), which shows that output when the test fails.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace visor::test {

// How the child's environment differs from the test's: entries NAME=VALUE to set, names to leave
// out.
struct EnvironmentChange {
    std::vector<std::string> set;
    std::vector<std::string> unset;
};

inline std::vector<std::string> ChangedEnvironment(const EnvironmentChange& change) {
    std::vector<std::string> env;
    const auto nameOf = [](const std::string& s) { return s.substr(0, s.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = nameOf(entry);
        const auto named = [&](const std::string& s) { return nameOf(s) == name; };
        if (std::any_of(change.unset.begin(), change.unset.end(), named) ||
            std::any_of(change.set.begin(), change.set.end(), named))
            continue;
        env.push_back(entry);
    }
    env.insert(env.end(), change.set.begin(), change.set.end());
    return env;
}

class ChildProcess {
public:
    // Starts `program` (a path, or a name looked up in PATH) with `args`, in the caller's
    // environment changed by `change`.
    ChildProcess(std::string program, std::vector<std::string> args, const EnvironmentChange& change = {})
        : program_(std::move(program)) {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/visor-child-XXXXXX";
        outPath_ = MakeFile(base);
        errPath_ = MakeFile(base);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_APPEND, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_APPEND, 0);
        args.insert(args.begin(), program_);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = ChangedEnvironment(change);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, program_.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (running()) Kill();
        if (!outPath_.empty()) ::unlink(outPath_.c_str());
        if (!errPath_.empty()) ::unlink(errPath_.c_str());
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& program() const { return program_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && !ended_; }
    bool started() const { return pid_ > 0; }

    // What it wrote so far.
    std::string standardOutput() const { return Contents(outPath_); }
    std::string standardError() const { return Contents(errPath_); }

    // Waits until standard output (or error) holds `text`, at most `timeout`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, bool onStderr = false) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const bool ended = !running() || Reap();
            if ((onStderr ? standardError() : standardOutput()).find(text) != std::string::npos) return true;
            if (ended || std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Sends `signal` (none for 0) and waits at most `timeout` for the end: the exit status, 128 + the
    // signal for an end by a signal, -1 when it did not end (it is then killed).
    int End(int signal, std::chrono::milliseconds timeout) {
        if (signal && running()) ::kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running() && !Reap()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }
    int Wait(std::chrono::milliseconds timeout) { return End(0, timeout); }

    // SIGKILL: gone at once, as a program that crashed or a machine that went away.
    void Kill() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        Ended(status);
    }

private:
    static std::string MakeFile(std::string pattern) {
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return "";
        ::close(fd);
        return pattern;
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // True once it has ended.
    bool Reap() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        Ended(status);
        return true;
    }
    void Ended(int status) {
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string program_;
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

}  // namespace visor::test
