#include "platform/qt/qt_serial_port.h"

#include <QMetaObject>
#include <QString>
#include <cstdlib>

#include "platform/serial_diagnosis.h"
#include "platform/system_text.h"

namespace visor {

namespace {

PortStatus Failure(int number, const std::string& text) { return {number, text}; }
// The toolkit's descriptions are the system's English ones: in Spanish for the common causes.
PortStatus Failure(int number, const QString& text) {
    return {number, SpanishSystemText(text.toStdString())};
}
PortStatus Failure(int number, const char* text) { return {number, text}; }
PortStatus NotOpen() { return Failure(ERR_PORT_NOT_OPEN, "El puerto no está abierto"); }

// The device cannot be had: missing, held by another program, not accessible, or gone.
bool MeansUnavailable(QSerialPort::SerialPortError error) {
    return error == QSerialPort::DeviceNotFoundError || error == QSerialPort::PermissionError ||
           error == QSerialPort::OpenError || error == QSerialPort::ResourceError;
}

QSerialPort::Parity QtParity(LineParity parity) {
    switch (parity) {
        case LineParity::None:
            return QSerialPort::NoParity;
        case LineParity::Odd:
            return QSerialPort::OddParity;
        case LineParity::Mark:
            return QSerialPort::MarkParity;
        case LineParity::Space:
            return QSerialPort::SpaceParity;
        case LineParity::Even:
            break;
    }
    return QSerialPort::EvenParity;
}

QSerialPort::StopBits QtStopBits(LineStopBits stopBits) {
    switch (stopBits) {
        case LineStopBits::One:
            return QSerialPort::OneStop;
        case LineStopBits::OneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case LineStopBits::Two:
            break;
    }
    return QSerialPort::TwoStop;
}

QSerialPort::DataBits QtDataBits(int bits) { return static_cast<QSerialPort::DataBits>(bits); }

}  // namespace

QtSerialPort::QtSerialPort() {
    QObject::connect(&serial_, &QSerialPort::errorOccurred, &serial_,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

std::string QtSerialPort::DeviceForPort(int n) {
    if (n < 1) return "";
#if defined(_WIN32)
    return "COM" + std::to_string(n);
#else
    const std::string variable = "VISOR_COM" + std::to_string(n);
    if (const char* named = std::getenv(variable.c_str()); named && *named) return named;
    return "/dev/ttyS" + std::to_string(n - 1);
#endif
}

PortStatus QtSerialPort::setPortNumber(int number) {
    if (isOpen()) return Failure(ERR_PORT_SETTINGS, "El puerto ya está abierto");
    portNumber_ = number;
    return PortStatus::success();
}

PortStatus QtSerialPort::setDtr(bool on) {
    dtr_ = on;  // QSerialPort refuses DTR on a closed port: it is applied when the port opens
    if (!serial_.isOpen() || lost_) return PortStatus::success();
    return applyDtr();
}

PortStatus QtSerialPort::applyDtr() {
    if (pty_) return PortStatus::success();  // a pseudo-terminal has no modem lines
    serial_.clearError();
    if (serial_.setDataTerminalReady(dtr_)) return PortStatus::success();
    if (serial_.error() == QSerialPort::ResourceError) return lostDevice();
    return Failure(ERR_PORT_IO, serial_.errorString());
}

PortStatus QtSerialPort::setSettings(const std::string& text) {
    const std::optional<LineSettings> parsed = ParseLineSettings(text);
    if (!parsed) return Failure(ERR_PORT_SETTINGS, "Configuración del puerto no válida: " + text);
    line_ = *parsed;
    if (!serial_.isOpen() || lost_) return PortStatus::success();  // applied when the port opens
    return applySettings();
}

PortStatus QtSerialPort::applySettings() {
    const auto failed = [this]() -> PortStatus {
        if (serial_.error() == QSerialPort::ResourceError) return lostDevice();
        return Failure(ERR_PORT_SETTINGS, serial_.errorString());
    };
    serial_.clearError();
    if (!serial_.setBaudRate(line_.baudRate)) return failed();
    if (!serial_.setStopBits(QtStopBits(line_.stopBits))) return failed();
    // A pseudo-terminal always carries 8 data bits without parity; the kernel refuses the rest.
    if (pty_) return PortStatus::success();
    if (!serial_.setDataBits(QtDataBits(line_.dataBits))) return failed();
    if (!serial_.setParity(QtParity(line_.parity))) return failed();
    return PortStatus::success();
}

PortStatus QtSerialPort::open() {
    if (lost_) {
        serial_.close();
        lost_ = false;
    }
    if (serial_.isOpen()) return PortStatus::success();

    // Opened, and so locked, as the device itself: a second program reaching it through another
    // name (a link in /dev/serial/by-id) finds it held.
    const std::string device = DeviceItself(DeviceForPort(portNumber_));
    if (device.empty())
        return Failure(ERR_PORT_UNAVAILABLE, "No existe el puerto " + std::to_string(portNumber_));
    pty_ = IsPseudoTerminal(device);

    // QSerialPort applies these while opening. A pty gets only what it can take, so that a
    // refused parity never makes the opening fail.
    serial_.setPortName(QString::fromStdString(device));
    serial_.setBaudRate(line_.baudRate);
    serial_.setStopBits(QtStopBits(line_.stopBits));
    serial_.setDataBits(pty_ ? QSerialPort::Data8 : QtDataBits(line_.dataBits));
    serial_.setParity(pty_ ? QSerialPort::NoParity : QtParity(line_.parity));
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    serial_.clearError();
    if (!serial_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = serial_.error();
        const QString text = serial_.errorString();
        serial_.clearError();
        if (MeansUnavailable(error)) {
            PortStatus status = Failure(ERR_PORT_UNAVAILABLE, text);
            status.advice = OpenFailureAdvice(device);
            return status;
        }
        if (error == QSerialPort::UnsupportedOperationError) return Failure(ERR_PORT_SETTINGS, text);
        return Failure(ERR_PORT_IO, text);
    }
    return applyDtr();
}

PortStatus QtSerialPort::close() {
    if (lost_) {
        serial_.close();
        lost_ = false;
        return PortStatus::success();
    }
    if (!serial_.isOpen()) return NotOpen();
    serial_.close();
    return PortStatus::success();
}

bool QtSerialPort::isOpen() const { return lost_ || serial_.isOpen(); }

PortStatus QtSerialPort::lostDevice() const {
    return Failure(ERR_PORT_UNAVAILABLE,
                   "El dispositivo " + serial_.portName().toStdString() + " ya no está");
}

PortStatus QtSerialPort::discardInput() {
    if (lost_) return lostDevice();
    if (!serial_.isOpen()) return NotOpen();
    serial_.clearError();
    const bool flushed = serial_.clear(QSerialPort::Input);
    serial_.readAll();  // bytes Qt had already taken from the device
    if (flushed) return PortStatus::success();
    if (serial_.error() == QSerialPort::ResourceError) return lostDevice();
    return Failure(ERR_PORT_IO, serial_.errorString());
}

int QtSerialPort::bytesWaiting() const {
    if (lost_ || !serial_.isOpen()) return 0;
    return static_cast<int>(serial_.bytesAvailable());
}

PortStatus QtSerialPort::readAll(std::vector<std::uint8_t>& out) {
    out.clear();
    if (lost_) return lostDevice();
    if (!serial_.isOpen()) return NotOpen();
    const QByteArray data = serial_.readAll();
    out.assign(reinterpret_cast<const std::uint8_t*>(data.constData()),
               reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size());
    return PortStatus::success();
}

PortStatus QtSerialPort::write(const std::vector<std::uint8_t>& bytes) {
    if (lost_) return lostDevice();
    if (!serial_.isOpen()) return NotOpen();
    serial_.clearError();
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 taken = serial_.write(reinterpret_cast<const char*>(bytes.data()), size);
    // flush() hands the buffered frame to the device now, without waiting for it to go out.
    if (taken == size) serial_.flush();
    if (lost_ || serial_.error() == QSerialPort::ResourceError) return lostDevice();
    if (taken != size || serial_.error() != QSerialPort::NoError)
        return Failure(ERR_PORT_IO, serial_.errorString());
    return PortStatus::success();
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    // When the other end goes away (an adapter pulled out) the read notifier reports ReadError
    // without end, ResourceError only after a write: either means the device is gone.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!gone || !serial_.isOpen() || lost_) return;
    lost_ = true;
    // Not closed here: this runs inside QSerialPort's own notifier. Closing stops the notifier
    // that would otherwise keep reporting the dead device.
    QMetaObject::invokeMethod(
        &serial_,
        [this] {
            if (lost_ && serial_.isOpen()) serial_.close();
        },
        Qt::QueuedConnection);
}

}  // namespace visor
