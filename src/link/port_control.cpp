// Port control: OpenPort applies LinkSettings to the serial port step by step, logging every step
// that fails and going on with the next, so one bad opening can leave several log lines. The
// settings dialog only edits LinkSettings (each option's handler stores its value); the port is
// reopened by "&Aceptar", a port menu item, a preset, or SendFrame finding the device unavailable.
#include "link/port_control.h"

#include <algorithm>
#include <cctype>

#include "shared/center_form.h"

namespace visor {

const char* const ABOUT_TITLE = "Acerca de...";
const char* const ABOUT_TEXT =
    "Visor - desarrollado por el equipo Visor, 2026\n"
    "https://visor.example\n"
    "\n"
    "Cliente: Automatismos de Ejemplo - https://cliente.example\n"
    "Control de procesos industriales\n";
const char* const CREDITS_LABEL = "Visor - equipo Visor";

namespace {

constexpr std::array<int, 4> BAUD_RATES{1200, 2400, 4800, 9600};
constexpr std::array<const char*, 4> PARITY_LETTERS{"e", "o", "n", "m"};

// An option group has exactly one selected option.
template <std::size_t N>
bool SelectOnly(std::array<OptionButton, N>& group, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return false;
    for (std::size_t k = 0; k < N; ++k) group[k].selected = static_cast<int>(k) == index;
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

PortControl::PortControl(FrameLink& link, CommErrorLog& log, EventLoop& events, Desktop& desktop)
    : link_(link),
      log_(log),
      events_(events),
      desktop_(desktop),
      unavailable_(link_.portUnavailable.connect([this] { portUnavailable(); })),
      repeatedFailures_(
          link_.sendFailureRepeated.connect([this](const std::string& line) { log_.LogCommError(line); })) {
    link_.retryLostDevice = [this] { return retryLostDevice(); };
}

PortControl::~PortControl() { link_.retryLostDevice = nullptr; }

void PortControl::logFailure(const PortStatus& status) {
    if (status.ok() || quiet_) return;
    if (status.number == ERR_PORT_UNAVAILABLE) {
        log_.LogCommError("El puerto " + std::to_string(link_.settings.comPort) +
                          " está ocupado o no existe.");
    } else {
        log_.LogCommError("Error Nº" + std::to_string(status.number) +
                          " en módulo CommInt: " + status.description);
    }
    // What the user can do about it, when the system tells.
    if (!status.advice.empty()) log_.LogCommError(status.advice);
}

void PortControl::OpenPort() {
    deviceLost_ = false;  // a port chosen again is no longer waited for
    applySettingsAndOpen();
}

void PortControl::portUnavailable() {
    deviceLost_ = true;
    applySettingsAndOpen();
    if (link_.port().isOpen()) deviceLost_ = false;
}

void PortControl::AwaitDevice() {
    if (!link_.port().isOpen()) deviceLost_ = true;
}

bool PortControl::retryLostDevice() {
    if (!deviceLost_) return false;
    quiet_ = true;
    applySettingsAndOpen();
    quiet_ = false;
    if (link_.port().isOpen()) deviceLost_ = false;
    return true;
}

void PortControl::applySettingsAndOpen() {
    // The dialog holds the port: touching the port brings the (hidden) dialog into existence.
    controls.window.exists = true;

    SerialPort& port = link_.port();
    const LinkSettings& s = link_.settings;
    if (port.isOpen()) logFailure(port.close());
    logFailure(port.setPortNumber(s.comPort));
    logFailure(port.setDtr(s.dtrEnable == 1));
    logFailure(port.setSettings(PortSettingsText(s)));
    if (!port.isOpen()) logFailure(port.open());
    logFailure(port.discardInput());
}

void PortControl::SelectComPort(int n) {
    link_.settings.comPort = static_cast<std::int16_t>(n);
    portSelected(n);
    OpenPort();
}

void PortControl::SelectProfileA() {
    link_.settings.stopBits = 2;
    link_.settings.parity = "e";
    OpenPort();
}

void PortControl::SelectProfileB() {
    link_.settings.stopBits = 1;
    link_.settings.parity = "n";
    OpenPort();
}

void PortControl::ShowSettingsDialog() {
    if (controls.window.visible) return;  // already up: it is modal, nothing beneath can ask again
    controls.window.exists = true;
    controls.window.modal = true;
    CenterForm(controls.window.rect, desktop_);
    controls.window.visible = true;
    Activate();
    while (controls.window.visible) events_.waitForEvents();
}

// Each selection below runs the option's handler, which stores the selected value; so a value the
// dialog cannot show is replaced by the one it selects instead.
void PortControl::Activate() {
    SerialPort& port = link_.port();
    deviceLost_ = false;              // the user holds the port now
    if (port.isOpen()) port.close();  // failures are of no interest here; the port stays closed

    const LinkSettings& s = link_.settings;
    OptionClicked_opStopBit(s.stopBits == 1 ? 0 : 1);

    const auto baud = std::find(BAUD_RATES.begin(), BAUD_RATES.end(), s.baudRate);
    OptionClicked_opBaudios(baud != BAUD_RATES.end() ? static_cast<int>(baud - BAUD_RATES.begin()) : 2);

    OptionClicked_opComm(s.comPort >= 1 && s.comPort <= 6 ? s.comPort - 1 : 1);

    OptionClicked_opPalabra(s.dataBits == 7 ? 0 : 1);

    const std::string parity = Lower(s.parity);
    int parityIndex = 0;  // "E" for a letter the dialog does not know
    for (std::size_t k = 0; k < PARITY_LETTERS.size(); ++k)
        if (parity == PARITY_LETTERS[k]) parityIndex = static_cast<int>(k);
    OptionClicked_opParidad(parityIndex);

    ScrollChanged_adjDelay(s.delayExtraMs);
    ScrollChanged_adjTimeOut(s.timeoutExtraMs);
}

void PortControl::OptionClicked_opComm(int i) {
    if (SelectOnly(controls.opComm, i)) link_.settings.comPort = static_cast<std::int16_t>(i + 1);
}

void PortControl::OptionClicked_opBaudios(int i) {
    if (SelectOnly(controls.opBaudios, i)) link_.settings.baudRate = static_cast<std::int16_t>(BAUD_RATES[i]);
}

void PortControl::OptionClicked_opDTR(int i) {
    if (SelectOnly(controls.opDTR, i)) link_.settings.dtrEnable = static_cast<std::int16_t>(i);
}

void PortControl::OptionClicked_opPalabra(int i) {
    if (SelectOnly(controls.opPalabra, i))
        link_.settings.dataBits = static_cast<std::int16_t>(i == 0 ? 7 : 8);
}

void PortControl::OptionClicked_opParidad(int i) {
    if (SelectOnly(controls.opParidad, i)) link_.settings.parity = PARITY_LETTERS[i];
}

void PortControl::OptionClicked_opStopBit(int i) {
    if (SelectOnly(controls.opStopBit, i)) link_.settings.stopBits = static_cast<std::int16_t>(i + 1);
}

// A scroll bar holds only values of its range; a stored value outside it (from an edited settings
// file) is brought into the range, so that what the dialog shows is what the link uses.
void PortControl::ScrollChanged_adjDelay(int value) {
    ScrollBar& bar = controls.adjDelay;
    bar.value = std::clamp(value, bar.minimum, bar.maximum);
    link_.settings.delayExtraMs = static_cast<std::int16_t>(bar.value);
    controls.lbDelay.caption = std::to_string(bar.value);
}

void PortControl::ScrollChanged_adjTimeOut(int value) {
    ScrollBar& bar = controls.adjTimeOut;
    bar.value = std::clamp(value, bar.minimum, bar.maximum);
    link_.settings.timeoutExtraMs = static_cast<std::int16_t>(bar.value);
    controls.lbTimeOut.caption = std::to_string(bar.value);
}

void PortControl::Aceptar() {
    OpenPort();
    controls.window.visible = false;
}

void PortControl::WindowClosed() {
    // The port was closed when the dialog came up and stays closed until the next OpenPort; the
    // chosen values are already in LinkSettings.
    controls.window.visible = false;
    controls.window.exists = false;
}

void PortControl::Label1DoubleClick() { desktop_.messageBox(ABOUT_TEXT, MB_ICON_INFORMATION, ABOUT_TITLE); }

}  // namespace visor
