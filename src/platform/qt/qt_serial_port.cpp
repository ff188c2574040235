#include "platform/qt/qt_serial_port.h"

#include <QMetaObject>
#include <QString>
#include <cctype>
#include <cstdlib>
#include <sstream>

#if defined(__linux__)
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#endif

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

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ParseDecimal(const std::string& text, long& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::stol(text);
    return true;
}

bool IsPseudoTerminal(const std::string& device) {
#if defined(__linux__)
    char resolved[PATH_MAX];
    if (::realpath(device.c_str(), resolved)) {
        const std::string path(resolved);
        if (path.rfind("/dev/pts/", 0) == 0 || path == "/dev/ptmx") return true;
        struct stat info {};
        // Unix 98 pty slaves have majors 136..143, whatever name a link gives them.
        if (::stat(resolved, &info) == 0 && S_ISCHR(info.st_mode)) {
            const unsigned major = ::major(info.st_rdev);
            return major >= 136 && major <= 143;
        }
    }
#else
    (void)device;
#endif
    return false;
}

#if defined(__linux__)
// The program named in a lock file of the device, as "name (proceso N)", if one holds it.
std::string LockHolder(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    for (char& c : name)
        if (c == '/') c = '_';
    for (const char* folder : {"/var/lock", "/run/lock"}) {
        std::ifstream lock(std::string(folder) + "/LCK.." + name);
        long pid = 0;
        if (!(lock >> pid) || pid <= 0) continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string program;
        if (!std::getline(comm, program)) continue;  // a lock of a process that is gone
        return program + " (proceso " + std::to_string(pid) + ")";
    }
    return "";
}
#endif

// Why a device could not be opened, when the system tells: what the user can act on.
std::string OpenFailureAdvice(const std::string& device) {
#if defined(__linux__)
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0)
        return errno == ENOENT ? "No existe el dispositivo " + device + "." : "";
    if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        const struct group* owner = ::getgrgid(info.st_gid);
        if (!owner) return "Sin permiso para usar " + device + ".";
        const std::string group = owner->gr_name;
        return "Sin permiso para usar " + device + ": el usuario no está en el grupo \"" + group +
               "\", dueño del dispositivo (sudo adduser $USER " + group + ", y volver a entrar).";
    }
    const std::string holder = LockHolder(device);
    if (!holder.empty()) return "El dispositivo " + device + " está en uso por " + holder + ".";
#else
    (void)device;
#endif
    return "";
}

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
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) items.push_back(Trim(item));
    const PortStatus invalid = Failure(ERR_PORT_SETTINGS, "Configuración del puerto no válida: " + text);
    if (items.size() != 4) return invalid;

    LineSettings parsed;
    long speed = 0;
    if (!ParseDecimal(items[0], speed) || speed <= 0) return invalid;
    parsed.baudRate = static_cast<qint32>(speed);

    if (items[1].size() != 1) return invalid;
    switch (std::tolower(static_cast<unsigned char>(items[1][0]))) {
        case 'e':
            parsed.parity = QSerialPort::EvenParity;
            break;
        case 'o':
            parsed.parity = QSerialPort::OddParity;
            break;
        case 'n':
            parsed.parity = QSerialPort::NoParity;
            break;
        case 'm':
            parsed.parity = QSerialPort::MarkParity;
            break;
        case 's':
            parsed.parity = QSerialPort::SpaceParity;
            break;
        default:
            return invalid;
    }

    long bits = 0;
    if (!ParseDecimal(items[2], bits) || bits < 5 || bits > 8) return invalid;
    parsed.dataBits = static_cast<QSerialPort::DataBits>(bits);

    if (items[3] == "1")
        parsed.stopBits = QSerialPort::OneStop;
    else if (items[3] == "1.5")
        parsed.stopBits = QSerialPort::OneAndHalfStop;
    else if (items[3] == "2")
        parsed.stopBits = QSerialPort::TwoStop;
    else
        return invalid;

    line_ = parsed;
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
    if (!serial_.setStopBits(line_.stopBits)) return failed();
    // A pseudo-terminal always carries 8 data bits without parity; the kernel refuses the rest.
    if (pty_) return PortStatus::success();
    if (!serial_.setDataBits(line_.dataBits)) return failed();
    if (!serial_.setParity(line_.parity)) return failed();
    return PortStatus::success();
}

PortStatus QtSerialPort::open() {
    if (lost_) {
        serial_.close();
        lost_ = false;
    }
    if (serial_.isOpen()) return PortStatus::success();

    const std::string device = DeviceForPort(portNumber_);
    if (device.empty())
        return Failure(ERR_PORT_UNAVAILABLE, "No existe el puerto " + std::to_string(portNumber_));
    pty_ = IsPseudoTerminal(device);

    // QSerialPort applies these while opening. A pty gets only what it can take, so that a
    // refused parity never makes the opening fail.
    serial_.setPortName(QString::fromStdString(device));
    serial_.setBaudRate(line_.baudRate);
    serial_.setStopBits(line_.stopBits);
    serial_.setDataBits(pty_ ? QSerialPort::Data8 : line_.dataBits);
    serial_.setParity(pty_ ? QSerialPort::NoParity : line_.parity);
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
