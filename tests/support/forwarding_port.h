// A serial port that hands every call to another one: tests and benchmarks derive from it and
// override the calls they watch (what is written, what is read, the settings applied).
#pragma once

#include "platform/serial_port.h"

namespace visor::test {

class ForwardingPort : public SerialPort {
public:
    explicit ForwardingPort(SerialPort& inner) : inner_(inner) {}
    PortStatus setPortNumber(int n) override { return inner_.setPortNumber(n); }
    PortStatus setDtr(bool on) override { return inner_.setDtr(on); }
    PortStatus setSettings(const std::string& text) override { return inner_.setSettings(text); }
    PortStatus open() override { return inner_.open(); }
    PortStatus close() override { return inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    PortStatus discardInput() override { return inner_.discardInput(); }
    int bytesWaiting() const override { return inner_.bytesWaiting(); }
    PortStatus readAll(std::vector<std::uint8_t>& out) override { return inner_.readAll(out); }
    PortStatus write(const std::vector<std::uint8_t>& bytes) override { return inner_.write(bytes); }

protected:
    SerialPort& inner_;
};

}  // namespace visor::test
