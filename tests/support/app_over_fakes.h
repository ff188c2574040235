// The whole application over the fakes (simulated clock, serial port, dialogs) with a fresh
// program folder, for widget tests that build its windows on top.
#pragma once

#include <QTemporaryDir>

#include "app/visor_app.h"
#include "fake_broker_client.h"
#include "fake_desktop.h"
#include "fake_event_loop.h"
#include "fake_serial_port.h"
#include "platform/qt/view_refresh.h"
#include "program/program_sinks.h"

namespace visor::test {

struct AppOverFakes {
    FakeEventLoop loop;
    FakeSerialPort port{loop};
    FakeDesktop desktop;
    QTemporaryDir directory;
    VisorApp app{port, loop, desktop, directory.path().toStdString()};
    FakeBrokerClient brokerClient;
    ProgramSinks sinks{app, loop, desktop, brokerClient};
    ViewRefresh views;
};

}  // namespace visor::test
