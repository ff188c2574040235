// Runs a test body as an ordinary user. Root may write any file whatever its mode, so a test of
// file permissions run as root (as continuous integration does) would pass for the wrong reason:
// there the body runs in a child process as nobody/nogroup. The body makes its own files and
// directories, so that they belong to the user it runs as; its gtest assertions count as usual.
// On Windows the body runs as it is: the read-only mark it can set binds every user alike.
#pragma once

#include <gtest/gtest.h>

#if defined(_WIN32)

namespace visor::test {

template <typename Body>
void RunUnprivileged(Body body) {
    body();
}

}  // namespace visor::test

#else

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace visor::test {

constexpr uid_t UNPRIVILEGED_UID = 65534;  // nobody
constexpr gid_t UNPRIVILEGED_GID = 65534;  // nogroup

// Runs `body` in a child process once `setUp` (run in the child) returned an empty text, or fails
// with that text; the child's gtest failures fail the test, and `what` says which run it was.
template <typename SetUp, typename Body>
void RunInChildProcess(SetUp setUp, Body body, const char* what) {
    // Nothing buffered before the fork may be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
    if (child == 0) {
        const std::string failed = setUp();
        if (!failed.empty())
            ADD_FAILURE() << failed;
        else
            body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
}

template <typename Body>
void RunUnprivileged(Body body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    RunInChildProcess(
        [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_GID) != 0 ||
                ::setuid(UNPRIVILEGED_UID) != 0)
                return std::string("cannot become nobody: ") + std::strerror(errno);
            return std::string();
        },
        body, "the body run as nobody failed (its failures are printed above)");
}

}  // namespace visor::test

#endif
