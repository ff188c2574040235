// The serial port as the link needs it: one device chosen by number, line settings from a text,
// and raw byte transfer. Every operation reports a PortStatus; number 0 is success.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace visor {

// Failure number 68: the device is missing or held by another program.
constexpr int ERR_PORT_UNAVAILABLE = 68;
// Other failure numbers used by the port implementations.
constexpr int ERR_PORT_NOT_OPEN = 8005;
constexpr int ERR_PORT_SETTINGS = 380;
constexpr int ERR_PORT_IO = 8010;

struct PortStatus {
    PortStatus() = default;
    PortStatus(int failure, std::string text, std::string whatToDo = {})
        : number(failure), description(std::move(text)), advice(std::move(whatToDo)) {}

    int number = 0;           // 0 = success
    std::string description;  // platform text of the failure
    // What the user can do about it, when the platform can tell (a group to join, the program
    // holding the device, the device that was tried); shown as a line of its own.
    std::string advice;
    bool ok() const { return number == 0; }
    static PortStatus success() { return {}; }
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual PortStatus setPortNumber(int number) = 0;  // 1..6 = COM1..COM6
    virtual PortStatus setDtr(bool on) = 0;
    // "speed,parity letter,data bits,stop bits", for example "4800,e,8,2".
    virtual PortStatus setSettings(const std::string& text) = 0;
    virtual PortStatus open() = 0;
    virtual PortStatus close() = 0;
    virtual bool isOpen() const = 0;
    virtual PortStatus discardInput() = 0;
    virtual int bytesWaiting() const = 0;  // 0 when closed
    virtual PortStatus readAll(std::vector<std::uint8_t>& out) = 0;
    virtual PortStatus write(const std::vector<std::uint8_t>& bytes) = 0;
};

}  // namespace visor
