// A serial port on the simulated clock. Written frames are recorded with their time; a responder
// decides what the controller answers and after how long.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_event_loop.h"
#include "platform/serial_port.h"

namespace visor::test {

struct SentFrame {
    long long atMs;
    std::vector<std::uint8_t> bytes;
};

struct Reply {
    std::vector<std::uint8_t> bytes;
    long long delayMs = 10;
};

class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(FakeEventLoop& loop) : loop_(loop) {}

    PortStatus setPortNumber(int number) override;
    PortStatus setDtr(bool on) override;
    PortStatus setSettings(const std::string& text) override;
    PortStatus open() override;
    PortStatus close() override;
    bool isOpen() const override { return open_; }
    PortStatus discardInput() override;
    int bytesWaiting() const override { return open_ ? static_cast<int>(rx_.size()) : 0; }
    PortStatus readAll(std::vector<std::uint8_t>& out) override;
    PortStatus write(const std::vector<std::uint8_t>& bytes) override;

    // Bytes arriving on the line at a virtual time, as noise or a late reply would.
    void deliverAt(long long atMs, std::vector<std::uint8_t> bytes);

    std::function<std::optional<Reply>(const std::vector<std::uint8_t>&)> responder;
    std::vector<SentFrame> sent;
    std::vector<std::string> calls;  // "close", "port 3", "dtr 0", "settings 4800,e,8,2", "open", "discard"
    std::vector<int> missingPorts;   // port numbers whose open reports the device unavailable
    std::string unavailableAdvice;   // and what it says the user can do
    int portNumber = 0;
    bool dtr = false;
    std::string settingsText;
    PortStatus writeFailure;     // returned by the next writes when set
    PortStatus readFailure;      // returned by the next reads when set, as a device failing under a read
    PortStatus settingsFailure;  // returned by setSettings when set, as a port refusing the line settings

private:
    FakeEventLoop& loop_;
    bool open_ = false;
    std::vector<std::uint8_t> rx_;
};

// A reply of the controller: the frame with its XOR check byte appended.
std::vector<std::uint8_t> WithCheckByte(std::vector<std::uint8_t> bytes);

}  // namespace visor::test
