#include "fake_serial_port.h"

#include <algorithm>

namespace visor::test {

namespace {
PortStatus notOpen() { return {ERR_PORT_NOT_OPEN, "El puerto no está abierto"}; }
}  // namespace

std::vector<std::uint8_t> WithCheckByte(std::vector<std::uint8_t> bytes) {
    std::uint8_t check = 0;
    for (auto b : bytes) check ^= b;
    bytes.push_back(check);
    return bytes;
}

PortStatus FakeSerialPort::setPortNumber(int number) {
    calls.push_back("port " + std::to_string(number));
    if (open_) return {ERR_PORT_SETTINGS, "El puerto ya está abierto"};
    portNumber = number;
    return {};
}

PortStatus FakeSerialPort::setDtr(bool on) {
    calls.push_back(std::string("dtr ") + (on ? "1" : "0"));
    dtr = on;
    return {};
}

PortStatus FakeSerialPort::setSettings(const std::string& text) {
    calls.push_back("settings " + text);
    if (!settingsFailure.ok()) return settingsFailure;
    settingsText = text;
    return {};
}

PortStatus FakeSerialPort::open() {
    calls.push_back("open");
    if (std::find(missingPorts.begin(), missingPorts.end(), portNumber) != missingPorts.end())
        return {ERR_PORT_UNAVAILABLE, "Device unavailable", unavailableAdvice};
    open_ = true;
    rx_.clear();
    return {};
}

PortStatus FakeSerialPort::close() {
    calls.push_back("close");
    if (!open_) return notOpen();
    open_ = false;
    rx_.clear();
    return {};
}

PortStatus FakeSerialPort::discardInput() {
    calls.push_back("discard");
    if (!open_) return notOpen();
    rx_.clear();
    return {};
}

PortStatus FakeSerialPort::readAll(std::vector<std::uint8_t>& out) {
    if (!readFailure.ok()) return readFailure;
    if (!open_) return notOpen();
    out = rx_;
    rx_.clear();
    return {};
}

PortStatus FakeSerialPort::write(const std::vector<std::uint8_t>& bytes) {
    if (!writeFailure.ok()) return writeFailure;
    if (!open_) return notOpen();
    sent.push_back({loop_.nowMs(), bytes});
    if (responder) {
        if (auto reply = responder(bytes)) deliverAt(loop_.nowMs() + reply->delayMs, reply->bytes);
    }
    return {};
}

void FakeSerialPort::deliverAt(long long atMs, std::vector<std::uint8_t> bytes) {
    loop_.schedule(atMs, [this, b = std::move(bytes)] {
        if (open_) rx_.insert(rx_.end(), b.begin(), b.end());
    });
}

}  // namespace visor::test
