// The automatic search for controllers, "Autobúsqueda": every identifier in turn at each speed the
// user ticks, one identifier per step of slot 4 of the acquisition loop, so the search advances
// only while the loop runs and the panels keep their turns. Each ticked speed is probed with two
// requests of which only the second counts; a valid reply adds a line to the result list and
// stops the search once the step is over. After every step the line is back at the speed it had
// before the step. The window only starts, pauses and ends the search.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "link/frame_link.h"
#include "link/port_control.h"
#include "link/slot_task.h"
#include "platform/desktop.h"
#include "shared/app_settings.h"

namespace visor {

constexpr int SEARCH_LAST_ID = 255;
constexpr int SEARCH_SPEED_COUNT = 4;
constexpr std::array<int, SEARCH_SPEED_COUNT> SEARCH_SPEEDS{1200, 2400, 4800, 9600};
extern const char* const SEARCH_LIST_HEADER;  // "ID      Baudios"

struct AutoSearchWindowControls {
    std::string caption = "Autobúsqueda";
    WindowState window{false, false, false, Rect{0, 0, 3330, 2370}};
    Frame Frame3D1{"Baudios"};
    std::array<CheckBox, SEARCH_SPEED_COUNT> chkBaudios{CheckBox{"1200"}, CheckBox{"2400"}, CheckBox{"4800"},
                                                        CheckBox{"9600"}};
    std::vector<std::string> lstRta;
    Label lbId{"000"};
    Label lbBaud{"0000"};
    Button cmdReiniciar{"&Reiniciar"};
    Button cmdContinuar{"Bus&car"};
    Button cmdSalir{"&Salir"};
    bool operator==(const AutoSearchWindowControls&) const = default;
};

// A line of the result list: the identifier, seven blanks, the speed.
std::string SearchResultLine(int id, int speed);

class ControllerSearch : public SlotTask {
public:
    ControllerSearch(FrameLink& link, PortControl& port, const AppSettings& settings, Desktop& desktop);

    // "Au&tobúsqueda": brings the window up; a window that was closed comes back fresh.
    void Show();
    // Window events.
    void TickSpeed(int k, bool ticked);  // chkBaudios element k
    void Continuar();                    // "Bus&car" / "&Detener" / "&Continuar"
    void Reiniciar();                    // "&Reiniciar": on again from identifier 1
    void Salir();                        // "&Salir"
    void WindowClosed();                 // the window's own close command

    // One identifier at every ticked speed, then the line back at the speed it had before.
    void SearchStep(ExchangeServices& exchange);

    bool hasWork() const override { return searchActive; }
    void serve(ExchangeServices& exchange) override { SearchStep(exchange); }

    bool searchActive = false;
    int searchId = 0;  // the identifier probed last; the next step probes searchId + 1
    AutoSearchWindowControls controls;

private:
    void close();
    bool probe(ExchangeServices& exchange, int id, int speed, unsigned life);

    FrameLink& link_;
    PortControl& port_;
    const AppSettings& settings_;
    Desktop& desktop_;
    // Counts the window's openings and closings: a step under way stops probing for a window
    // that is gone and reports nothing into the one that replaced it.
    unsigned windowLife_ = 0;
};

}  // namespace visor
