// Port control: the opening sequence and its log lines, the port menu items and presets, and the
// settings dialog (activation, option handlers, "&Aceptar", the window's close command).
#include "link/port_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"

namespace visor::test {
namespace {

using Lines = std::vector<std::string>;

// Index of the one selected option, -1 when none or several are selected.
template <std::size_t N>
int SelectedIndex(const std::array<OptionButton, N>& group) {
    int found = -1;
    for (std::size_t k = 0; k < N; ++k) {
        if (!group[k].selected) continue;
        if (found >= 0) return -1;
        found = static_cast<int>(k);
    }
    return found;
}

// The port menu items as the main window ticks them.
struct PortMenus {
    void portSelected(int n) {
        for (int k = 0; k < 6; ++k) mnCom[k].checked = k + 1 == n;
    }
    std::array<MenuItem, 6> mnCom;
    Connection selections;
};

class PortControlTest : public ::testing::Test {
protected:
    PortControlTest() : port(loop), link(port, loop, desktop), control(link, log, loop, desktop) {
        menus.selections = control.portSelected.connect([this](int n) { menus.portSelected(n); });
        LinkSettings& s = link.settings;
        s.comPort = 2;
        s.baudRate = 4800;
        s.stopBits = 2;
        s.dataBits = 8;
        s.parity = "e";
    }

    std::vector<int> tickedPorts() const {
        std::vector<int> ticked;
        for (int k = 0; k < 6; ++k)
            if (menus.mnCom[k].checked) ticked.push_back(k + 1);
        return ticked;
    }

    // Shows the dialog; `user` runs 10 ms later, as the user's actions while it is up.
    void showDialog(std::function<void()> user) {
        loop.scheduleIn(10, std::move(user));
        control.ShowSettingsDialog();
    }

    FakeEventLoop loop;
    FakeSerialPort port;
    FakeDesktop desktop;
    FrameLink link;
    CommErrorLog log;
    PortControl control;
    PortMenus menus;
};

TEST_F(PortControlTest, OpeningRunsTheStepsInOrderAndReopensAnOpenPort) {
    control.OpenPort();
    EXPECT_EQ(port.calls, Lines({"port 2", "dtr 0", "settings 4800,e,8,2", "open", "discard"}));
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(log.controls.window.exists) << "nothing failed, nothing logged";
    EXPECT_TRUE(control.controls.window.exists) << "the dialog holding the port now exists";
    EXPECT_FALSE(control.controls.window.visible);

    port.calls.clear();
    link.settings.dtrEnable = 1;
    control.OpenPort();
    EXPECT_EQ(port.calls, Lines({"close", "port 2", "dtr 1", "settings 4800,e,8,2", "open", "discard"}));
    EXPECT_TRUE(port.isOpen());
}

TEST_F(PortControlTest, MissingPortLogsTheOpeningAndTheStepsThatNeedAnOpenPort) {
    port.missingPorts = {3};
    for (bool wasOpen : {false, true}) {
        SCOPED_TRACE(wasOpen ? "switching from an open port" : "from a closed port");
        log.Close();
        if (wasOpen) control.SelectComPort(2);
        ASSERT_FALSE(log.controls.window.exists);

        control.SelectComPort(3);
        EXPECT_EQ(log.controls.List1, Lines({"El puerto 3 está ocupado o no existe.",
                                             "Error Nº8005 en módulo CommInt: El puerto no está abierto"}));
        EXPECT_EQ(log.controls.selected, 1);
        EXPECT_TRUE(log.controls.window.visible);
        EXPECT_FALSE(log.controls.window.modal);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(tickedPorts(), std::vector<int>{3});
        EXPECT_TRUE(desktop.messages.empty()) << "opening failures never show a message box";
    }
}

TEST_F(PortControlTest, WhatTheUserCanDoFollowsTheFailureInTheLog) {
    port.missingPorts = {3};
    port.unavailableAdvice = "Sin permiso para usar /dev/ttyS2: el usuario no está en el grupo \"dialout\"";
    control.SelectComPort(3);
    ASSERT_GE(log.controls.List1.size(), 2u);
    EXPECT_EQ(log.controls.List1[0], "El puerto 3 está ocupado o no existe.");
    EXPECT_EQ(log.controls.List1[1], port.unavailableAdvice);
}

TEST_F(PortControlTest, AFailingStepIsLoggedAndTheSequenceGoesOn) {
    port.settingsFailure = {ERR_PORT_SETTINGS, "Valor de propiedad no válido"};
    control.OpenPort();
    EXPECT_EQ(log.controls.List1, Lines({"Error Nº380 en módulo CommInt: Valor de propiedad no válido"}));
    EXPECT_EQ(port.calls.back(), "discard");
    EXPECT_TRUE(port.isOpen());
}

TEST_F(PortControlTest, PortMenuTicksOnlyTheChosenPortAndReopens) {
    const struct {
        int n;
        std::vector<int> ticked;
    } cases[] = {{1, {1}}, {5, {5}}, {6, {6}}, {0, {}}, {7, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        for (auto& item : menus.mnCom) item.checked = true;
        port.calls.clear();
        control.SelectComPort(c.n);
        EXPECT_EQ(tickedPorts(), c.ticked);
        EXPECT_EQ(link.settings.comPort, c.n);
        EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "port " + std::to_string(c.n)),
                  port.calls.end());
    }
}

TEST_F(PortControlTest, Com5IsShownSelectedInTheDialog) {
    control.SelectComPort(5);
    EXPECT_EQ(port.portNumber, 5);
    EXPECT_TRUE(port.isOpen());
    int shown = -2;
    showDialog([&] {
        shown = SelectedIndex(control.controls.opComm);
        control.Aceptar();
    });
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(control.controls.opComm[shown].caption, "5");
    EXPECT_EQ(port.portNumber, 5);
}

TEST_F(PortControlTest, PresetsChangeOnlyStopBitsAndParity) {
    LinkSettings& s = link.settings;
    s.comPort = 4;
    s.baudRate = 9600;
    s.dataBits = 7;
    s.parity = "o";
    menus.mnCom[3].checked = true;

    control.SelectProfileA();
    EXPECT_EQ(port.settingsText, "9600,e,7,2");
    control.SelectProfileB();
    EXPECT_EQ(port.settingsText, "9600,n,7,1");
    EXPECT_EQ(port.portNumber, 4);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(tickedPorts(), std::vector<int>{4}) << "presets tick nothing";
}

TEST_F(PortControlTest, ActivationSelectsTheStoredValuesOrItsFallbacks) {
    struct Case {
        const char* name;
        int comPort, baudRate, stopBits, dataBits;
        const char* parity;
        // Selected option of opComm, opBaudios, opStopBit, opPalabra, opParidad.
        int com, baud, stop, data, par;
        // Values stored afterwards.
        int storedCom, storedBaud, storedStop, storedData;
        const char* storedParity;
    };
    const Case cases[] = {
        {"defaults", 2, 4800, 2, 8, "e", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"port 1, 2400, none", 1, 2400, 1, 8, "n", 0, 1, 0, 1, 2, 1, 2400, 1, 8, "n"},
        {"port 6, 1200, odd", 6, 1200, 1, 7, "o", 5, 0, 0, 0, 1, 6, 1200, 1, 7, "o"},
        {"port 4, 9600, mark", 4, 9600, 2, 7, "m", 3, 3, 1, 0, 3, 4, 9600, 2, 7, "m"},
        {"upper-case parity", 3, 4800, 2, 8, "M", 2, 2, 1, 1, 3, 3, 4800, 2, 8, "m"},
        {"port 0", 0, 4800, 2, 8, "e", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"port 7", 7, 4800, 2, 8, "e", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"speed 300", 2, 300, 2, 8, "e", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"stop bits 3", 2, 4800, 3, 8, "e", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"data bits 5, stop bits 0", 2, 4800, 0, 5, "e", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"parity x", 2, 4800, 2, 8, "x", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
        {"empty parity", 2, 4800, 2, 8, "", 1, 2, 1, 1, 0, 2, 4800, 2, 8, "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkSettings& s = link.settings;
        s.comPort = static_cast<std::int16_t>(c.comPort);
        s.baudRate = static_cast<std::int16_t>(c.baudRate);
        s.stopBits = static_cast<std::int16_t>(c.stopBits);
        s.dataBits = static_cast<std::int16_t>(c.dataBits);
        s.parity = c.parity;
        control.Activate();
        const ComPlcWindowControls& d = control.controls;
        EXPECT_EQ(SelectedIndex(d.opComm), c.com);
        EXPECT_EQ(SelectedIndex(d.opBaudios), c.baud);
        EXPECT_EQ(SelectedIndex(d.opStopBit), c.stop);
        EXPECT_EQ(SelectedIndex(d.opPalabra), c.data);
        EXPECT_EQ(SelectedIndex(d.opParidad), c.par);
        EXPECT_EQ(s.comPort, c.storedCom);
        EXPECT_EQ(s.baudRate, c.storedBaud);
        EXPECT_EQ(s.stopBits, c.storedStop);
        EXPECT_EQ(s.dataBits, c.storedData);
        EXPECT_EQ(s.parity, c.storedParity);
    }
}

TEST_F(PortControlTest, ActivationShowsTheTimingValuesWithinTheScrollRange) {
    const struct {
        int delay, timeout;
        int shownDelay, shownTimeout;
    } cases[] = {{0, 0, 0, 0}, {-150, 400, -150, 400}, {37, -9, 37, -9}, {500, -200, 400, -150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.delay) + "/" + std::to_string(c.timeout));
        link.settings.delayExtraMs = static_cast<std::int16_t>(c.delay);
        link.settings.timeoutExtraMs = static_cast<std::int16_t>(c.timeout);
        control.Activate();
        EXPECT_EQ(control.controls.adjDelay.value, c.shownDelay);
        EXPECT_EQ(control.controls.lbDelay.caption, std::to_string(c.shownDelay));
        EXPECT_EQ(control.controls.adjTimeOut.value, c.shownTimeout);
        EXPECT_EQ(control.controls.lbTimeOut.caption, std::to_string(c.shownTimeout));
        EXPECT_EQ(link.settings.delayExtraMs, c.shownDelay) << "what is shown is what the link uses";
        EXPECT_EQ(link.settings.timeoutExtraMs, c.shownTimeout);
    }
}

TEST_F(PortControlTest, OptionHandlersStoreTheirValuesAndKeepOneOptionSelected) {
    ComPlcWindowControls& d = control.controls;
    const LinkSettings& s = link.settings;
    for (int i = 0; i < 6; ++i) {
        control.OptionClicked_opComm(i);
        EXPECT_EQ(s.comPort, i + 1);
        EXPECT_EQ(SelectedIndex(d.opComm), i);
    }
    const int speeds[] = {1200, 2400, 4800, 9600};
    for (int i = 0; i < 4; ++i) {
        control.OptionClicked_opBaudios(i);
        EXPECT_EQ(s.baudRate, speeds[i]);
        EXPECT_EQ(SelectedIndex(d.opBaudios), i);
    }
    const char* letters[] = {"e", "o", "n", "m"};
    for (int i = 0; i < 4; ++i) {
        control.OptionClicked_opParidad(i);
        EXPECT_EQ(s.parity, letters[i]);
        EXPECT_EQ(SelectedIndex(d.opParidad), i);
    }
    for (int i = 0; i < 2; ++i) {
        control.OptionClicked_opDTR(i);
        EXPECT_EQ(s.dtrEnable, i);
        EXPECT_EQ(SelectedIndex(d.opDTR), i);
        control.OptionClicked_opPalabra(i);
        EXPECT_EQ(s.dataBits, 7 + i);
        EXPECT_EQ(SelectedIndex(d.opPalabra), i);
        control.OptionClicked_opStopBit(i);
        EXPECT_EQ(s.stopBits, 1 + i);
        EXPECT_EQ(SelectedIndex(d.opStopBit), i);
    }
    control.ScrollChanged_adjDelay(-42);
    EXPECT_EQ(s.delayExtraMs, -42);
    EXPECT_EQ(d.lbDelay.caption, "-42");
    control.ScrollChanged_adjTimeOut(250);
    EXPECT_EQ(s.timeoutExtraMs, 250);
    EXPECT_EQ(d.lbTimeOut.caption, "250");
    EXPECT_TRUE(port.calls.empty()) << "the port is touched only by OpenPort";
}

TEST_F(PortControlTest, DialogClosesThePortWhileUpAndAceptarReopensWithTheShownValues) {
    control.OpenPort();
    bool openWhileShown = true;
    showDialog([&] {
        openWhileShown = port.isOpen();
        EXPECT_TRUE(control.controls.window.visible);
        EXPECT_TRUE(control.controls.window.modal);
        control.OptionClicked_opBaudios(3);
        control.OptionClicked_opDTR(1);
        control.Aceptar();
    });
    EXPECT_FALSE(openWhileShown);
    EXPECT_EQ(loop.nowMs(), 10) << "the dialog returns when hidden";
    EXPECT_FALSE(control.controls.window.visible);
    EXPECT_TRUE(control.controls.window.exists) << "\"&Aceptar\" only hides the dialog";
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settingsText, "9600,e,8,2");
    EXPECT_TRUE(port.dtr);
}

TEST_F(PortControlTest, MarkParityIsShownAsZeroNextTime) {
    control.SelectComPort(2);
    showDialog([&] {
        control.OptionClicked_opParidad(3);
        control.Aceptar();
    });
    EXPECT_EQ(port.settingsText, "4800,m,8,2");
    std::string shown;
    showDialog([&] {
        const int i = SelectedIndex(control.controls.opParidad);
        shown = i >= 0 ? control.controls.opParidad[i].caption : "";
        control.Aceptar();
    });
    EXPECT_EQ(shown, "0");
}

TEST_F(PortControlTest, ValuesSurviveClosingTheWindowAndActFromTheNextExchangeAndOpening) {
    control.SelectComPort(2);
    showDialog([&] {
        control.ScrollChanged_adjTimeOut(-150);
        control.OptionClicked_opBaudios(0);
        control.OptionClicked_opStopBit(0);
        control.WindowClosed();
    });
    EXPECT_FALSE(control.controls.window.exists);
    EXPECT_FALSE(control.controls.window.visible);
    EXPECT_FALSE(port.isOpen()) << "the port stays closed after the window's close command";
    EXPECT_EQ(link.settings.timeoutExtraMs, -150);
    EXPECT_EQ(link.settings.baudRate, 1200);

    // The port is still closed: the send fails with its message box and the reply times out.
    link.frame.frameFormat = 1;
    const long long start = loop.nowMs();
    link.SendFrame();
    EXPECT_FALSE(link.ReceiveFrame());
    EXPECT_EQ(loop.nowMs() - start, 150);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Error Nº 8005 en línea 0 del módulo Tx.");

    // The next opening uses the line values chosen in the closed window, and brings it back hidden.
    control.SelectComPort(2);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.settingsText, "1200,e,8,1");
    EXPECT_TRUE(control.controls.window.exists);
    EXPECT_FALSE(control.controls.window.visible);

    // A silent controller on the open port now costs 150 ms too.
    const long long again = loop.nowMs();
    link.SendFrame();
    EXPECT_FALSE(link.ReceiveFrame());
    EXPECT_EQ(loop.nowMs() - again, 150);
}

TEST_F(PortControlTest, DeviceUnavailableWhileSendingReopensThePortAndLogsItsFailures) {
    control.SelectComPort(2);
    control.WindowClosed();  // the send path must bring the dialog back
    port.calls.clear();
    port.missingPorts = {2};  // unplugged
    port.writeFailure = {ERR_PORT_UNAVAILABLE, "Device unavailable"};

    link.frame.frameFormat = 1;
    link.SendFrame();
    EXPECT_EQ(port.calls,
              Lines({"discard", "close", "port 2", "dtr 0", "settings 4800,e,8,2", "open", "discard"}));
    EXPECT_EQ(log.controls.List1, Lines({"El puerto 2 está ocupado o no existe.",
                                         "Error Nº8005 en módulo CommInt: El puerto no está abierto"}));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(control.controls.window.exists);
    EXPECT_FALSE(control.controls.window.visible);
    EXPECT_TRUE(port.sent.empty());
}

// The device does not come back at once: each later send tries it again, quietly (the log tells
// the loss once), and the first send after it is back reaches the line. Choosing a port or opening the dialog
// ends the waiting.
TEST_F(PortControlTest, DeviceStillGoneIsTriedOnEverySendUntilItIsBack) {
    control.SelectComPort(2);
    port.missingPorts = {2};
    port.writeFailure = {ERR_PORT_UNAVAILABLE, "Device unavailable"};
    link.frame.frameFormat = 1;
    link.SendFrame();  // the loss: the reopening fails
    port.writeFailure = {};
    ASSERT_FALSE(port.isOpen());
    const auto logged = log.controls.List1;
    ASSERT_FALSE(logged.empty());

    for (int attempt = 0; attempt < 3; ++attempt) {
        port.calls.clear();
        link.SendFrame();
        EXPECT_EQ(port.calls, Lines({"port 2", "dtr 0", "settings 4800,e,8,2", "open", "discard"}))
            << attempt;
    }
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(log.controls.List1, logged);

    port.missingPorts.clear();  // plugged in again
    link.SendFrame();           // reopens
    EXPECT_TRUE(port.isOpen());
    link.SendFrame();
    EXPECT_EQ(port.sent.size(), 1u);
    EXPECT_TRUE(desktop.messages.empty());

    // Lost again, then the user takes the port in the dialog: a closed port is a closed port.
    port.missingPorts = {2};
    port.writeFailure = {ERR_PORT_UNAVAILABLE, "Device unavailable"};
    link.SendFrame();
    port.writeFailure = {};
    control.Activate();
    port.calls.clear();
    link.SendFrame();
    EXPECT_EQ(port.calls, Lines({"discard"}));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "Error Nº 8005 en línea 0 del módulo Tx.");
}

TEST_F(PortControlTest, CreditsLabelShowsTheAboutBox) {
    control.Label1DoubleClick();
    ASSERT_EQ(desktop.messages.size(), 1u);
    const ShownMessage& m = desktop.messages[0];
    EXPECT_EQ(m.title, "Acerca de...");
    EXPECT_EQ(m.style, MB_ICON_INFORMATION);
    // Five lines, each followed by a line break: the credit with its year, a web address, an empty
    // line, the client with its web address, the client's trade.
    ASSERT_FALSE(m.text.empty());
    EXPECT_EQ(m.text.back(), '\n');
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = m.text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(m.text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 5u);
    const auto hasYear = [](const std::string& line) {
        for (std::size_t i = 0; i + 4 <= line.size(); ++i)
            if (std::all_of(line.begin() + i, line.begin() + i + 4, ::isdigit) &&
                (line[i] == '1' || line[i] == '2'))
                return true;
        return false;
    };
    const auto hasWebAddress = [](const std::string& line) {
        return line.find("://") != std::string::npos || line.find("www.") != std::string::npos;
    };
    EXPECT_TRUE(hasYear(lines[0])) << lines[0];
    EXPECT_TRUE(hasWebAddress(lines[1])) << lines[1];
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(hasWebAddress(lines[3])) << lines[3];
    EXPECT_FALSE(lines[4].empty());
    EXPECT_NE(std::string(CREDITS_LABEL), "");
}

}  // namespace
}  // namespace visor::test
