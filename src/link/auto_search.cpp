// The search step runs inside slot 4 and talks to the controller only through the loop's exchange
// services. It moves the line to each ticked speed through OpenPort and, whatever happens, puts it
// back before the loop's next slot reads a panel. The window's buttons run between exchanges and
// only change the flags and captions the step reads.
#include "link/auto_search.h"

#include <exception>

#include "shared/center_form.h"

namespace visor {

const char* const SEARCH_LIST_HEADER = "ID      Baudios";

namespace {
const char* const CAPTION_SEARCH_STOPPED = "&Continuar";
const char* const CAPTION_SEARCH_RUNNING = "&Detener";
}  // namespace

std::string SearchResultLine(int id, int speed) {
    return std::to_string(id) + "       " + std::to_string(speed);
}

ControllerSearch::ControllerSearch(FrameLink& link, PortControl& port, const AppSettings& settings,
                                   Desktop& desktop)
    : link_(link), port_(port), settings_(settings), desktop_(desktop) {}

void ControllerSearch::Show() {
    if (!controls.window.exists) {
        controls = AutoSearchWindowControls{};
        controls.window.exists = true;
        CenterForm(controls.window.rect, desktop_);
        searchId = 0;
        controls.lstRta.push_back(SEARCH_LIST_HEADER);
        ++windowLife_;
    }
    BringUp(controls.window);
}

void ControllerSearch::TickSpeed(int k, bool ticked) {
    if (k >= 0 && k < SEARCH_SPEED_COUNT) controls.chkBaudios[k].checked = ticked;
}

void ControllerSearch::Continuar() {
    if (searchActive) {
        searchActive = false;
        controls.cmdContinuar.caption = CAPTION_SEARCH_STOPPED;
    } else {
        controls.cmdContinuar.caption = CAPTION_SEARCH_RUNNING;
        searchActive = true;
    }
}

void ControllerSearch::Reiniciar() {
    controls.cmdContinuar.caption = CAPTION_SEARCH_RUNNING;
    searchId = 0;
    searchActive = true;
}

void ControllerSearch::Salir() { close(); }

// However the window goes, the search goes with it: nobody could stop it any more, and every step
// would keep moving the line for nothing.
void ControllerSearch::WindowClosed() { close(); }

void ControllerSearch::close() {
    searchActive = false;
    controls = AutoSearchWindowControls{};  // the results go with the window
    ++windowLife_;
}

bool ControllerSearch::probe(ExchangeServices& exchange, int id, int speed, unsigned life) {
    link_.settings.baudRate = static_cast<std::int16_t>(speed);
    port_.OpenPort();
    controls.lbBaud.caption = std::to_string(speed);
    // The first request after the reopening only wakes the line up; its reply does not count.
    bool valid = false;
    for (int request = 0; request < 2 && windowLife_ == life; ++request) {
        FrameBuffer& f = exchange.frame();
        f.plcId = static_cast<std::int16_t>(id);
        f.frameFormat = settings_.panelFrameKind[0];
        f.block = 0;
        f.command = CMD_READ_BLOCK;
        exchange.SendFrame();
        valid = exchange.ReceiveFrame();
    }
    return valid && windowLife_ == life;
}

void ControllerSearch::SearchStep(ExchangeServices& exchange) {
    const unsigned life = windowLife_;
    ++searchId;
    if (searchId > SEARCH_LAST_ID) {
        // Past the last identifier: this step still probes identifier 0, then the search stops
        // and its button offers to go on again from identifier 1.
        searchActive = false;
        searchId = 0;
        controls.cmdContinuar.caption = CAPTION_SEARCH_STOPPED;
    }
    const int id = searchId;
    controls.lbId.caption = std::to_string(id);

    // The speed the panels were read at; a speed the user chooses in the settings dialog while
    // the step runs takes its place.
    LinkSettings& line = link_.settings;
    std::int16_t speedBefore = line.baudRate;
    bool lineMoved = false;
    const auto restoreLine = [&] {
        if (!lineMoved) return;
        line.baudRate = speedBefore;
        port_.OpenPort();
    };
    try {
        for (int k = 0; k < SEARCH_SPEED_COUNT; ++k) {
            // A window closed meanwhile has no ticked speed left.
            if (windowLife_ != life || !controls.chkBaudios[k].checked) continue;
            const int speed = SEARCH_SPEEDS[k];
            lineMoved = true;
            const bool found = probe(exchange, id, speed, life);
            if (line.baudRate != speed) speedBefore = line.baudRate;
            if (found) {
                // The remaining speeds of this step are still probed.
                searchActive = false;
                controls.lstRta.push_back(SearchResultLine(id, speed));
                controls.cmdContinuar.caption = CAPTION_SEARCH_STOPPED;
            }
        }
    } catch (const std::exception&) {
        // The loop logs the failure and goes on to the panels. (Ending the program is no
        // std::exception: then nothing is put back.)
        restoreLine();
        throw;
    }
    restoreLine();
}

}  // namespace visor
