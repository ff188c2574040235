// The communication error log window "Error COMM": lines about failures to open or configure the
// port, at most 256, the newest selected. It comes up by itself when a line is added. A program
// without windows listens to the lines instead.
#pragma once

#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/signal.h"

namespace visor {

constexpr int COMM_LOG_MAX_LINES = 256;

struct CommErrorLogWindowControls {
    std::string caption = "Error COMM";
    WindowState window{false, false, false, Rect{1095, 1395, 5580, 6195}};
    std::vector<std::string> List1;
    int selected = -1;  // index into List1, -1 = none
    Button cmdCancel{"&Cerrar"};
    bool operator==(const CommErrorLogWindowControls&) const = default;
};

class CommErrorLog {
public:
    void LogCommError(const std::string& line);
    void Close();  // "&Cerrar" and the window's close command: the lines are discarded

    CommErrorLogWindowControls controls;
    // A line was just added.
    Signal<const std::string&> lineLogged;
};

}  // namespace visor
