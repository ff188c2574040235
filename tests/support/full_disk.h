// A full disk for a test: the body runs in a child process whose files cannot grow past a given
// size (RLIMIT_FSIZE; SIGXFSZ ignored, so a write past it fails with EFBIG as one on a full disk
// fails with ENOSPC). The child's gtest failures fail the test. POSIX only.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "unprivileged.h"

namespace visor::test {

template <typename Body>
void RunOnAFullDisk(
    rlim_t spaceLeft, Body body,
    const char* what = "the body run on the full disk failed (its failures are printed above)") {
    RunInChildProcess(
        [spaceLeft] {
            const rlimit limit{spaceLeft, spaceLeft};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("setrlimit: ") + std::strerror(errno);
            return std::string();
        },
        body, what);
}

}  // namespace visor::test
