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

namespace visor::test {

constexpr uid_t UNPRIVILEGED_UID = 65534;  // nobody
constexpr gid_t UNPRIVILEGED_GID = 65534;  // nogroup

template <typename Body>
void RunUnprivileged(Body body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    // Nothing buffered before the fork may be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_GID) != 0 ||
            ::setuid(UNPRIVILEGED_UID) != 0) {
            ADD_FAILURE() << "cannot become nobody: " << std::strerror(errno);
        } else {
            body();
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the body run as nobody failed (its failures are printed above)";
}

}  // namespace visor::test

#endif
