// The communication error log "Error COMM". The lines live only in the window's list: the window
// is created by the first line, shown without blocking the other windows, and closing it throws
// the lines away.
#include "link/comm_error_log.h"

namespace visor {

void CommErrorLog::LogCommError(const std::string& line) {
    if (!controls.window.exists) {
        controls.window.exists = true;
        controls.window.visible = false;
        controls.List1.clear();
        controls.selected = -1;
    }
    controls.List1.push_back(line);
    if (static_cast<int>(controls.List1.size()) > COMM_LOG_MAX_LINES)
        controls.List1.erase(controls.List1.begin());
    // Selecting the newest line scrolls it into view.
    controls.selected = static_cast<int>(controls.List1.size()) - 1;
    controls.window.modal = false;
    // The first line brings the log up; later ones are added to it where it is. A line arriving
    // several times a second (a closed port) must not cover the controls that mend the cause, nor
    // take the focus from the window the user works in.
    controls.window.activateOnShow = false;
    controls.window.visible = true;
    lineLogged(line);
}

void CommErrorLog::Close() {
    controls.List1.clear();
    controls.selected = -1;
    controls.window.visible = false;
    controls.window.exists = false;
}

}  // namespace visor
