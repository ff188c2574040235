// The controller link as one object: the frame exchange, the error log, the port control with its
// dialog and the acquisition loop, wired to each other.
#pragma once

#include "link/acquisition.h"
#include "link/auto_search.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "link/panel_data.h"
#include "link/port_control.h"
#include "link/traffic_monitor.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"
#include "shared/app_settings.h"
#include "shared/message_form.h"

namespace visor {

struct LinkSubsystem {
    LinkSubsystem(SerialPort& serialPort, EventLoop& events, Desktop& desktop, AppSettings& settings,
                  PanelData& panelData, MessageForm& message)
        : frames(serialPort, events, desktop),
          port(frames, errorLog, events, desktop),
          acquisition(frames, settings, panelData, message, errorLog, events),
          search(frames, port, settings, desktop),
          traffic(frames, desktop) {}

    FrameLink frames;
    CommErrorLog errorLog;
    PortControl port;
    Acquisition acquisition;
    ControllerSearch search;
    TrafficMonitor traffic;
};

}  // namespace visor
