// The traffic monitor "Monitor de tráfico": the last exchanges on the line (at most 1000), each
// with its time, the request and the reply in hexadecimal and what became of it, counters per
// outcome, a pause, a clear button and "&Guardar..." to a CSV file. It watches the frame exchange
// only while its window is open and changes no exchange.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "link/frame_link.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"

namespace visor {

constexpr int TRAFFIC_MAX_LINES = 1000;

// What became of an exchange, as the monitor tells it.
enum TrafficOutcome {
    TRAFFIC_CORRECT,        // a valid reply to the request
    TRAFFIC_OTHER_REPLY,    // valid, but another identifier or block than asked (taken all the same)
    TRAFFIC_TIMEOUT,        // no whole reply in time
    TRAFFIC_BAD_CHECK,      // the reply's bytes do not XOR to 0
    TRAFFIC_NOT_CONFIRMED,  // a valid reply to a write without the 0xAA confirmation
    TRAFFIC_PORT_FAILED,    // the port failed while waiting
    TRAFFIC_OUTCOME_COUNT
};

struct TrafficEntry {
    long long wallClockMs = 0;
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;
    TrafficOutcome outcome = TRAFFIC_CORRECT;
    bool operator==(const TrafficEntry&) const = default;
};

struct TrafficMonitorControls {
    std::string caption = "Monitor de tráfico";
    WindowState window{false, false, false, Rect{300, 600, 15360, 6000}};
    std::vector<std::string> lstTrafico;                // the newest last
    std::array<Label, TRAFFIC_OUTCOME_COUNT> lbCuenta;  // one counter per outcome
    Button cmdPausa{"&Pausa"};
    Button cmdBorrar{"&Borrar"};
    Button cmdGuardar{"&Guardar..."};
    Button cmdCerrar{"&Cerrar"};
    bool operator==(const TrafficMonitorControls&) const = default;
};

// "Correcta", "Sin respuesta", ...
const char* TrafficOutcomeText(TrafficOutcome outcome);
// One exchange as the program sees it: which outcome.
TrafficOutcome ClassifyExchange(const ExchangeRecord& exchange);
// "HH:MM:SS.mmm" in local time.
std::string TimeOfDay(long long wallClockMs);
// "0B 01 00 ... 1A".
std::string HexBytes(const std::vector<std::uint8_t>& bytes);
// One line of the list; one line of the CSV file (hora,peticion,respuesta,resultado).
std::string TrafficLine(const TrafficEntry& entry);
std::string TrafficCsvLine(const TrafficEntry& entry);

class TrafficMonitor {
public:
    TrafficMonitor(FrameLink& link, EventLoop& events, Desktop& desktop);
    TrafficMonitor(const TrafficMonitor&) = delete;
    TrafficMonitor& operator=(const TrafficMonitor&) = delete;

    void Show();         // the menu item: opens the window and starts watching
    void Close();        // "&Cerrar" and the window's close command: stops watching
    void TogglePause();  // "&Pausa" / "&Seguir"
    void Clear();        // "&Borrar": the lines and the counters
    void SaveCsv();      // "&Guardar...": the lines shown, to a CSV file
    // The CSV file's text for the entries kept: a header line, then one line each, CR LF.
    std::string CsvText() const;

    const std::deque<TrafficEntry>& entries() const { return entries_; }
    const std::array<int, TRAFFIC_OUTCOME_COUNT>& counts() const { return counts_; }

    TrafficMonitorControls controls;

private:
    void exchangeFinished(const ExchangeRecord& exchange);
    void showCounts();

    FrameLink& link_;
    EventLoop& events_;
    Desktop& desktop_;
    std::deque<TrafficEntry> entries_;
    std::array<int, TRAFFIC_OUTCOME_COUNT> counts_{};
    bool paused_ = false;
    Connection watching_;  // connected while the window is up
};

}  // namespace visor
