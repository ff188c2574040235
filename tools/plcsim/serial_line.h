// The line plcsim listens on: the master side of a pseudo-terminal it creates, or a real serial
// device. On a pseudo-terminal the termios read through the master are the slave's, so the speed
// and framing the monitor set are visible at the moment a request arrives.
#pragma once

#include <string>

namespace plcsim {

struct LineFraming {
    int baud = 0;         // 0 for a speed the table does not know
    int bitsPerChar = 0;  // start + data + parity + stop
};

class SerialLine {
public:
    SerialLine() = default;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;
    ~SerialLine();

    // A new pseudo-terminal, raw, 4800 bits/s, 8 data bits, 2 stop bits until the monitor sets it.
    bool OpenPseudoTerminal(std::string& error);
    // A real device configured from `settings` ("4800,e,8,2": speed, parity n/e/o, data bits, stop bits).
    bool OpenDevice(const std::string& device, const std::string& settings, std::string& error);

    int fd() const { return fd_; }
    bool isPseudoTerminal() const { return pty_; }
    const std::string& path() const { return path_; }  // the slave's path, or the device

    LineFraming Framing() const;

private:
    int fd_ = -1;
    bool pty_ = false;
    std::string path_;
};

// Bits/s for a termios speed code, and back; 0 / false when unknown.
int BaudOfSpeed(unsigned long speed);
bool SpeedOfBaud(int baud, unsigned long& speed);

}  // namespace plcsim
