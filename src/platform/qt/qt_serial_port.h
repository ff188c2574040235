// The serial port of the running program, over QSerialPort: raw 8-bit transfer, no handshaking.
// Port n is COMn on Windows; on Linux /dev/ttyS(n-1), or the device named by VISOR_COMn (a USB
// adapter, or the pseudo-terminal of the simulated controller). Settings and DTR may be given
// while the port is closed; they are kept and applied when it opens. The settings text is read by
// platform/line_settings.h; why a device would not open, by platform/serial_diagnosis.h.
#pragma once

#include <QSerialPort>
#include <string>

#include "platform/line_settings.h"
#include "platform/serial_port.h"

namespace visor {

class QtSerialPort : public SerialPort {
public:
    QtSerialPort();

    // The device that port number n (1..6) stands for.
    static std::string DeviceForPort(int n);

    PortStatus setPortNumber(int number) override;
    PortStatus setDtr(bool on) override;
    PortStatus setSettings(const std::string& text) override;
    PortStatus open() override;
    PortStatus close() override;
    bool isOpen() const override;
    PortStatus discardInput() override;
    int bytesWaiting() const override;
    PortStatus readAll(std::vector<std::uint8_t>& out) override;
    PortStatus write(const std::vector<std::uint8_t>& bytes) override;

    // True when the open device is a pseudo-terminal (which carries neither parity nor modem lines).
    bool isPseudoTerminal() const { return pty_; }

private:
    PortStatus applySettings();
    PortStatus applyDtr();
    PortStatus lostDevice() const;
    void onError(QSerialPort::SerialPortError error);

    QSerialPort serial_;
    int portNumber_ = 0;
    LineSettings line_;
    bool dtr_ = false;
    bool pty_ = false;
    // The device vanished while open (an adapter pulled out, the other end of a pty closed): the
    // program still takes the port as open until it closes it, and every transfer reports 68.
    bool lost_ = false;
};

}  // namespace visor
