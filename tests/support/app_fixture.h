// A whole application on the simulated clock: a VisorApp over the fake port, event loop and
// dialogs, with a small controller model answering reads and writes of 16-byte blocks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "app/visor_app.h"
#include "fake_broker_client.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "program/program_sinks.h"
#include "temp_dir.h"

namespace visor::test {

struct ControllerModel {
    std::map<int, std::array<std::uint8_t, 16>> blocks;  // key: id * 256 + block
    std::map<int, bool> silent;                          // ids that never answer
    bool confirmWrites = true;
    long long replyDelayMs = 40;

    std::optional<Reply> answer(const std::vector<std::uint8_t>& request) {
        if (request.size() != 20) return std::nullopt;
        const int id = request[0], command = request[1], block = request[2];
        if (silent[id]) return std::nullopt;
        auto& memory = blocks[id * 256 + block];
        std::vector<std::uint8_t> reply{request[0], request[1], request[2]};
        if (command == 10) {
            std::copy(request.begin() + 3, request.begin() + 19, memory.begin());
            reply.push_back(confirmWrites ? 0xAA : 0x00);
            reply.resize(19, 0);
        } else {
            reply.insert(reply.end(), memory.begin(), memory.end());
        }
        return Reply{WithCheckByte(reply), replyDelayMs};
    }
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() : port(loop), directory(makeDirectory()), app(port, loop, desktop, directory) {
        port.responder = [this](const std::vector<std::uint8_t>& r) { return controller.answer(r); };
    }

    static std::string makeDirectory() {
        const std::string made = MakeTempDirectory("visor-test-");
        return made.empty() ? std::filesystem::temp_directory_path().generic_string() : made;
    }

    // Requests of one command, in order.
    std::vector<SentFrame> sentWith(int command) const {
        std::vector<SentFrame> out;
        for (const auto& f : port.sent)
            if (f.bytes[1] == command) out.push_back(f);
        return out;
    }

    FakeEventLoop loop;
    FakeSerialPort port;
    FakeDesktop desktop;
    ControllerModel controller;
    std::string directory;
    // Removed after the program and its sinks, which are destroyed first: on Windows a recording
    // file that the writer still holds open cannot be removed with its folder.
    struct RemovedAtEnd {
        const std::string& path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removedAtEnd{directory};
    VisorApp app;
    // The sinks over it, as the program builds them; the broker is the test's.
    FakeBrokerClient brokerClient;
    ProgramSinks sinks{app, loop, desktop, brokerClient};
};

}  // namespace visor::test
