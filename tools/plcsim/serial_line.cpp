/*
 * Opens the line plcsim listens on and reports its speed and character length. Both open methods
 * store the descriptor, start from the same raw settings and put speed and framing on top; on
 * failure they return false with a message in error. Framing reads the termios afresh at each
 * call, so it follows changes made after the open. One speed table serves the conversions in both
 * directions.
 */
#include "serial_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace plcsim {
namespace {

struct SpeedEntry {
    speed_t speed;
    int baud;
};

// The B constants are termios codes, not necessarily the rate itself, hence the pairs. A rate
// missing here is refused by OpenDevice and reported as 0 by Framing.
const SpeedEntry SPEEDS[] = {
    {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
    {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
};

// Raw line: no echo, no translation of any byte, no signals, reads return what is there.
void MakeRaw(termios& t) {
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Clears size, parity and stop bits, so callers must add their own framing after this call,
    // not before.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

// Call it straight after the failing call, since a later library call may overwrite errno.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

int BaudOfSpeed(unsigned long speed) {
    for (const auto& e : SPEEDS)
        if (e.speed == speed) return e.baud;
    return 0;
}

bool SpeedOfBaud(int baud, unsigned long& speed) {
    for (const auto& e : SPEEDS)
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    return false;
}

SerialLine::~SerialLine() {
    // The failure paths after a successful open leave fd_ set and rely on this close.
    if (fd_ >= 0) ::close(fd_);
}

bool SerialLine::OpenPseudoTerminal(std::string& error) {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0) {
        error = Errno("posix_openpt");
        return false;
    }
    // The slave side cannot be opened until both calls have succeeded.
    if (::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) {
        error = Errno("grantpt/unlockpt");
        return false;
    }
    const char* name = ::ptsname(fd_);
    if (name == nullptr) {
        error = Errno("ptsname");
        return false;
    }
    path_ = name;
    pty_ = true;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // Settings made through the master apply to the slave: a program that opens the slave and
    // sets nothing still gets a raw line.
    termios t{};
    if (::tcgetattr(fd_, &t) == 0) {
        MakeRaw(t);
        // MakeRaw left one stop bit; this makes it two, so Framing gives 1 + 8 + 0 + 2 = 11 bits.
        t.c_cflag |= CSTOPB;
        ::cfsetispeed(&t, B4800);
        ::cfsetospeed(&t, B4800);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    return true;
}

bool SerialLine::OpenDevice(const std::string& device, const std::string& settings, std::string& error) {
    std::vector<std::string> items;
    std::stringstream in(settings);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    unsigned long speed = 0;
    // Any item count other than four yields baud 0, which is not in the table, so the check below
    // rejects it before the device is opened.
    const int baud = items.size() == 4 ? std::atoi(items[0].c_str()) : 0;
    const std::string parity = items.size() == 4 ? items[1] : "";
    const int dataBits = items.size() == 4 ? std::atoi(items[2].c_str()) : 0;
    const int stopBits = items.size() == 4 ? std::atoi(items[3].c_str()) : 0;
    if (!SpeedOfBaud(baud, speed) || (parity != "n" && parity != "e" && parity != "o") ||
        (dataBits != 7 && dataBits != 8) || (stopBits != 1 && stopBits != 2)) {
        error = "bad line settings '" + settings + "' (expected e.g. 4800,e,8,2)";
        return false;
    }
    // O_NONBLOCK also keeps the open from waiting for a carrier signal, as CLOCAL is set only
    // later.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        error = Errno(device.c_str());
        return false;
    }
    path_ = device;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        error = Errno(device.c_str());
        return false;
    }
    MakeRaw(t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    t.c_cflag |= dataBits == 7 ? CS7 : CS8;
    // PARENB alone means even parity; "o" passes both tests and adds PARODD.
    if (parity != "n") t.c_cflag |= PARENB;
    if (parity == "o") t.c_cflag |= PARODD;
    if (stopBits == 2) t.c_cflag |= CSTOPB;
    ::cfsetispeed(&t, static_cast<speed_t>(speed));
    ::cfsetospeed(&t, static_cast<speed_t>(speed));
    // tcsetattr reports success when any setting took, and EINVAL when nothing changed: read back.
    const termios wanted = t;
    ::tcsetattr(fd_, TCSANOW, &t);
    if (::tcgetattr(fd_, &t) != 0 || ::cfgetospeed(&t) != ::cfgetospeed(&wanted) ||
        (t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB)) !=
            (wanted.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB))) {
        error = device + ": the device does not accept the settings " + settings;
        return false;
    }
    ::tcflush(fd_, TCIOFLUSH);
    return true;
}

LineFraming SerialLine::Framing() const {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return {};
    LineFraming f;
    f.baud = BaudOfSpeed(::cfgetospeed(&t));
    int dataBits = 8;
    // CSIZE is a field of several bits, so the masked value is compared whole.
    switch (t.c_cflag & CSIZE) {
        case CS5:
            dataBits = 5;
            break;
        case CS6:
            dataBits = 6;
            break;
        case CS7:
            dataBits = 7;
            break;
        default:
            dataBits = 8;
            break;
    }
    // With 4800,e,8,2 this is 1 + 8 + 1 + 2 = 12.
    f.bitsPerChar = 1 + dataBits + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    return f;
}

}  // namespace plcsim
