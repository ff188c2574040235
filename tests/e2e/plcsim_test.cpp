// The simulated controller seen from the line: start the built plcsim, open its pseudo-terminal
// with plain termios like a monitor would, and check its replies byte for byte. Real time is
// unavoidable here; the checks only use lower bounds and generous upper bounds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plcsim_process.h"

namespace {

using visor::test::Plcsim;

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long an exchange keeps listening after the expected bytes for any that follow (the noise
// option sends them 20 ms after the reply); generous, for a loaded machine.
constexpr auto EXTRA_BYTES_GRACE = milliseconds(150);

std::uint8_t XorOf(const Bytes& bytes) {
    std::uint8_t x = 0;
    for (auto b : bytes) x ^= b;
    return x;
}

Bytes Hex(const char* text) {
    Bytes bytes;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

Bytes LongFrame(int id, int command, int block, const Bytes& data = Bytes(16, 0)) {
    Bytes frame(3 + data.size());
    frame[0] = static_cast<std::uint8_t>(id);
    frame[1] = static_cast<std::uint8_t>(command);
    frame[2] = static_cast<std::uint8_t>(block);
    std::copy(data.begin(), data.end(), frame.begin() + 3);
    frame.push_back(XorOf(frame));
    return frame;
}

Bytes DataOf(const Bytes& longReply) { return Bytes(longReply.begin() + 3, longReply.begin() + 19); }

// The monitor's side of the pseudo-terminal, raw, 8 data bits, even parity, 2 stop bits.
class Line {
public:
    bool Open(const std::string& path, speed_t speed) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd_ >= 0 && SetSpeed(speed);
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    ~Line() { Close(); }

    bool SetSpeed(speed_t speed) {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return false;
        t.c_iflag = 0;
        t.c_oflag = 0;
        t.c_lflag = 0;
        t.c_cflag = CS8 | CREAD | CLOCAL | PARENB | CSTOPB;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        // A pseudo-terminal drops the parity bit, and tcsetattr then reports EINVAL when nothing
        // else changed; what counts is the speed that took.
        ::tcsetattr(fd_, TCSANOW, &t);
        return ::tcgetattr(fd_, &t) == 0 && ::cfgetospeed(&t) == speed;
    }

    // Seconds that `bytes` characters take at the line's current framing.
    double LineSeconds(std::size_t bytes, int baud) const {
        termios t{};
        ::tcgetattr(fd_, &t);
        const int bits = 1 + 8 + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
        return static_cast<double>(bytes * bits) / baud;
    }

    // Writes the request; collects the answer until `expected` bytes came (plus a short grace
    // for any byte too many) or `timeout` passed. `elapsed` is the time to the expected byte.
    Bytes Exchange(const Bytes& request, std::size_t expected, milliseconds timeout,
                   double* elapsedSeconds = nullptr) {
        const auto start = Clock::now();
        if (::write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
        Bytes got;
        auto deadline = start + timeout;
        bool complete = false;
        while (Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (::poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
            std::uint8_t buffer[64];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
            if (!complete && got.size() >= expected) {
                complete = true;
                if (elapsedSeconds)
                    *elapsedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                deadline = Clock::now() + EXTRA_BYTES_GRACE;
            }
        }
        return got;
    }

private:
    int fd_ = -1;
};

const std::vector<std::string> EXAMPLE_CONTROLLERS = {"--plc", "1@4800", "--plc", "3@4800",
                                                      "--plc", "5@4800", "--plc", "7@9600"};
constexpr auto ANSWER_TIMEOUT = milliseconds(2000);
constexpr auto SILENCE_WAIT = milliseconds(400);

class PlcsimTest : public ::testing::Test {
protected:
    void Start(std::vector<std::string> extra = {}) {
        auto args = EXAMPLE_CONTROLLERS;
        args.insert(args.end(), extra.begin(), extra.end());
        sim_ = std::make_unique<Plcsim>(args);
        ASSERT_EQ(sim_->path().rfind("/dev/", 0), 0u) << "first line: " << sim_->path();
        ASSERT_TRUE(line_.Open(sim_->path(), B4800)) << std::strerror(errno);
    }
    void TearDown() override {
        line_.Close();
        if (sim_) {
            EXPECT_EQ(sim_->Stop(), 0) << "plcsim must end cleanly on SIGTERM";
        }
    }

    std::unique_ptr<Plcsim> sim_;
    Line line_;
};

TEST_F(PlcsimTest, AnswersTheDocumentedFramesAfterTheLineTime) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* name;
        const char* request;
        std::size_t header;        // bytes the reply repeats: id, command (and block)
        const char* expectedData;  // reply bytes after the header, or null
    };
    const Case cases[] = {
        {"long read of block 2B, the address pattern",
         "01 0B 2B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 21", 3,
         "B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF"},
        {"long write of block 2, confirmed and echoed",
         "03 0A 02 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0B", 3,
         "AA 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
        {"short graph channel request", "05 08 01 02 03 04 09", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes request = Hex(c.request);
        double elapsed = 0;
        const Bytes reply = line_.Exchange(request, request.size(), ANSWER_TIMEOUT, &elapsed);
        ASSERT_EQ(reply.size(), request.size());
        EXPECT_EQ(XorOf(reply), 0);
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + c.header),
                  Bytes(request.begin(), request.begin() + c.header));
        if (c.expectedData) {
            EXPECT_EQ(Bytes(reply.begin() + c.header, reply.end() - 1), Hex(c.expectedData));
        }
        EXPECT_GE(elapsed, line_.LineSeconds(request.size() + reply.size(), 4800));
    }
    // The write took: reading block 2 back gives the bytes written.
    const Bytes back = line_.Exchange(LongFrame(3, 0x0B, 2), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(back.size(), 20u);
    EXPECT_EQ(DataOf(back), Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
}

TEST_F(PlcsimTest, MemoryHoldsTheStatusBlockAndMovingValues) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const Bytes status = line_.Exchange(LongFrame(1, 0x0B, 0x80), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(status.size(), 20u);
    const Bytes d = DataOf(status);
    EXPECT_EQ(d[6], 0xAA);
    EXPECT_EQ(d[7], 0x55);
    EXPECT_EQ(d[11], 0xAA);
    EXPECT_EQ(d[12], 0x55);
    EXPECT_EQ(d[13] | d[14] << 8, 0x5050) << "end pointer at bytes 13..14";
    EXPECT_EQ(d[14] | d[15] << 8, 0x5050) << "end pointer at bytes 14..15";

    // The counter word of block 0 steps every 100 ms; the second space answers too.
    const Bytes first = line_.Exchange(LongFrame(1, 0x0B, 0), 20, ANSWER_TIMEOUT);
    std::this_thread::sleep_for(milliseconds(300));
    const Bytes second = line_.Exchange(LongFrame(1, 0x0B, 0), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(first.size(), 20u);
    ASSERT_EQ(second.size(), 20u);
    EXPECT_NE(first[3] | first[4] << 8, second[3] | second[4] << 8);
    const Bytes spaceB = line_.Exchange(LongFrame(1, 0x1B, 3), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(spaceB.size(), 20u);
    EXPECT_EQ(XorOf(spaceB), 0);
    EXPECT_EQ(DataOf(spaceB), Bytes(16, 255 - 3));
}

TEST_F(PlcsimTest, AnswersOnlyItsControllersAtTheirOwnSpeed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* name;
        speed_t speed;
        int id;
        bool answered;
    };
    const Case cases[] = {
        {"controller 7 at 4800, its speed is 9600", B4800, 7, false},
        {"controller 1 at 4800", B4800, 1, true},
        {"controller 9 does not exist", B4800, 9, false},
        {"controller 1 at 9600, its speed is 4800", B9600, 1, false},
        {"controller 7 at 9600", B9600, 7, true},
    };
    int block = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(line_.SetSpeed(c.speed));
        // A different block each time: a late answer to an earlier case cannot pass for this one.
        const Bytes reply =
            line_.Exchange(LongFrame(c.id, 0x0B, ++block), 20, c.answered ? ANSWER_TIMEOUT : SILENCE_WAIT);
        if (c.answered) {
            ASSERT_EQ(reply.size(), 20u);
            EXPECT_EQ(reply[0], c.id);
            EXPECT_EQ(reply[2], block);
        } else {
            EXPECT_TRUE(reply.empty());
        }
    }
}

TEST_F(PlcsimTest, KeepsAnsweringAfterTheLineIsClosedAndReopened) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(line_.Exchange(LongFrame(1, 0x0B, 1), 20, ANSWER_TIMEOUT).size(), 20u);
    line_.Close();
    std::this_thread::sleep_for(milliseconds(100));
    ASSERT_TRUE(line_.Open(sim_->path(), B4800));
    const Bytes reply = line_.Exchange(LongFrame(1, 0x0B, 1), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(reply.size(), 20u);
    EXPECT_EQ(XorOf(reply), 0);
}

TEST_F(PlcsimTest, FaultOptionsSpoilTheReplies) {
    struct Case {
        const char* option;
        std::vector<std::string> args;
        std::size_t minLength, maxLength;  // bytes received
        bool xorZero;                      // of the first 20
        double extraSeconds;               // beyond the line time
    };
    const Case cases[] = {
        {"--silent", {"--silent"}, 0, 0, false, 0},
        {"--bad-check", {"--bad-check"}, 20, 20, false, 0},
        {"--extra-byte", {"--extra-byte"}, 21, 21, true, 0},
        {"--noise", {"--noise"}, 21, 28, true, 0},
        {"--late 250", {"--late", "250"}, 20, 20, true, 0.25},
        {"--split 5", {"--split", "5"}, 20, 20, true, 19 * 0.005},
        {"--twice", {"--twice"}, 40, 40, true, 0},
        {"--garbage 3", {"--garbage", "3"}, 23, 23, false, 0},
        {"--corrupt-every 1", {"--corrupt-every", "1"}, 20, 20, false, 0},
        {"--corrupt 100", {"--corrupt", "100"}, 20, 20, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_NO_FATAL_FAILURE(Start(c.args));
        double elapsed = 0;
        const Bytes reply =
            line_.Exchange(LongFrame(1, 0x0B, 5), 20, c.maxLength ? ANSWER_TIMEOUT : SILENCE_WAIT, &elapsed);
        ASSERT_GE(reply.size(), c.minLength);
        ASSERT_LE(reply.size(), c.maxLength);
        if (c.maxLength > 0) {
            EXPECT_EQ(XorOf(Bytes(reply.begin(), reply.begin() + 20)) == 0, c.xorZero);
            EXPECT_GE(elapsed, line_.LineSeconds(40, 4800) + c.extraSeconds);
        }
        TearDown();
        sim_.reset();
    }
}

TEST_F(PlcsimTest, NoConfirmRefusesWrites) {
    ASSERT_NO_FATAL_FAILURE(Start({"--no-confirm"}));
    const Bytes written(16, 0x77);
    const Bytes reply = line_.Exchange(LongFrame(1, 0x0A, 6, written), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(reply.size(), 20u);
    EXPECT_EQ(XorOf(reply), 0);
    EXPECT_NE(reply[3], 0xAA);
    const Bytes back = line_.Exchange(LongFrame(1, 0x0B, 6), 20, ANSWER_TIMEOUT);
    ASSERT_EQ(back.size(), 20u);
    EXPECT_NE(DataOf(back), written);
}

}  // namespace
