// A child program of a test. When the test has failed by the child's end, everything the child
// wrote is printed, so that a failure on a loaded machine can be read afterwards. A sanitizer's
// report in what the child wrote fails the test whatever its exit status: a leak found at the
// child's end, or an error in a child the test kills, must not pass unseen.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace visor::test {

// The texts a sanitizer starts its report with.
inline bool HoldsSanitizerReport(const std::string& text) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "SUMMARY: UndefinedBehaviorSanitizer", "WARNING: ThreadSanitizer"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}

class TestChild : public ChildProcess {
public:
    TestChild(std::string program, std::vector<std::string> args, const EnvironmentChange& change = {})
        : ChildProcess(std::move(program), std::move(args), change) {
        if (!started()) ADD_FAILURE() << "could not start " << this->program();
    }
    ~TestChild() {
        if (running()) Kill();
        const std::string out = standardOutput(), err = standardError();
        if (HoldsSanitizerReport(err))
            ADD_FAILURE() << program() << " reported a fault of its own:\n" << err;
        else if (::testing::Test::HasFailure() && (!out.empty() || !err.empty()))
            std::cerr << "---- " << program() << ", standard output:\n"
                      << out << "---- " << program() << ", standard error:\n"
                      << err << "---- end of " << program() << "\n";
    }
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;
};

}  // namespace visor::test
