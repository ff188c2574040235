// The traffic monitor "Monitor de tráfico": the last exchanges on the line (at most 1000), each
// with when its request went out, the line's speed, the time to the reply, the request and the
// reply in hexadecimal and what became of it; the bytes dropped before a request on a line of
// their own; counters per outcome, a pause of the list, a clear button and "&Guardar..." to a CSV
// file. It watches the frame exchange only while its window is open and changes no exchange.
//
// The list's lines are kept here, numbered from the monitor's start; the window's state holds
// only the numbers of the first and past-the-last line kept, so a window appends the new lines
// and drops the old ones instead of comparing and rebuilding the whole list on every exchange.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "link/frame_link.h"
#include "platform/desktop.h"

namespace visor {

constexpr int TRAFFIC_MAX_LINES = 1000;

// What became of an exchange, as the monitor tells it.
enum TrafficOutcome {
    TRAFFIC_CORRECT,        // a valid reply to the request
    TRAFFIC_OTHER_REPLY,    // valid, but another identifier or block than asked (taken all the same)
    TRAFFIC_TIMEOUT,        // nothing came in time
    TRAFFIC_INCOMPLETE,     // only some bytes of a reply came in time
    TRAFFIC_BAD_CHECK,      // the reply's bytes do not XOR to 0
    TRAFFIC_NOT_CONFIRMED,  // a valid reply to a write without the 0xAA confirmation
    TRAFFIC_PORT_FAILED,    // the port failed while waiting
    TRAFFIC_OUTCOME_COUNT
};

struct TrafficEntry {
    long long sentWallClockMs = 0;  // when the request went out
    int baudRate = 0;
    long long waitedMs = 0;  // to the whole reply, the timeout or the failure
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;      // after a timeout, what had arrived
    int replyLength = 0;                  // the bytes of a whole reply
    std::vector<std::uint8_t> discarded;  // dropped before the request went out
    TrafficOutcome outcome = TRAFFIC_CORRECT;
    bool operator==(const TrafficEntry&) const = default;
};

// One line of the list with its colour (0xRRGGBB), which marks the outcome beside its text.
struct TrafficListLine {
    std::string text;
    unsigned rgb = 0;
    bool operator==(const TrafficListLine&) const = default;
};

// Which lines the list holds: numbers `first` up to, not including, `end`.
struct TrafficListRange {
    long long first = 0;
    long long end = 0;
    bool operator==(const TrafficListRange&) const = default;
};

struct TrafficMonitorWindowControls {
    std::string caption = "Monitor de tráfico";
    // Wide enough for the longest line of a long frame in the list.
    WindowState window{false, false, false, Rect{300, 600, 18000, 6000}};
    TrafficListRange lstTrafico;                        // the lines themselves: TrafficMonitor::lines()
    std::array<Label, TRAFFIC_OUTCOME_COUNT> lbCuenta;  // one counter per outcome
    Label lbDescartados;                                // requests that found stale bytes waiting
    Button cmdPausa{"&Pausa"};
    Button cmdBorrar{"&Borrar"};
    Button cmdGuardar{"&Guardar..."};
    Button cmdCerrar{"&Cerrar"};
    bool operator==(const TrafficMonitorWindowControls&) const = default;
};

// "Correcta", "Sin respuesta", ...
const char* TrafficOutcomeText(TrafficOutcome outcome);
// The colour of an outcome's lines and counter; that of the lines of dropped bytes.
unsigned TrafficOutcomeRgb(TrafficOutcome outcome);
constexpr unsigned TRAFFIC_DISCARDED_RGB = 0x6E6E6E;
// One exchange as the program sees it: which outcome.
TrafficOutcome ClassifyExchange(const ExchangeRecord& exchange);
// "HH:MM:SS.mmm" and "YYYY-MM-DD HH:MM:SS.mmm" in local time.
std::string TimeOfDay(long long wallClockMs);
std::string DateAndTime(long long wallClockMs);
// "0B 01 00 ... 1A".
std::string HexBytes(const std::vector<std::uint8_t>& bytes);
// The outcome as a line tells it: "Incompleta: 9 de 20 bytes" for a reply cut short.
std::string TrafficResultText(const TrafficEntry& entry);
// The line of the list for an exchange, and the one for the bytes dropped before it.
std::string TrafficLine(const TrafficEntry& entry);
std::string TrafficDiscardedLine(const TrafficEntry& entry);
// One record of the CSV file (fecha y hora, bit/s, ms, petición, respuesta, resultado,
// descartados antes), quoted where a field needs it, without its line end.
std::string TrafficCsvLine(const TrafficEntry& entry);
// A CSV field: as it is, or in double quotes with its quotes doubled when it holds a comma, a
// quote or a line break.
std::string CsvField(const std::string& text);

class TrafficMonitor {
public:
    TrafficMonitor(FrameLink& link, Desktop& desktop);
    TrafficMonitor(const TrafficMonitor&) = delete;
    TrafficMonitor& operator=(const TrafficMonitor&) = delete;

    void Show();         // the menu item: opens the window and starts watching
    void Close();        // "&Cerrar" and the window's close command: stops watching, ends a pause
    void TogglePause();  // "&Pausa" / "&Seguir": the list stops taking lines, the counters go on
    void Clear();        // "&Borrar": the lines and the counters
    void SaveCsv();      // "&Guardar...": the exchanges listed, to a CSV file
    // The CSV file's bytes for the exchanges listed: UTF-8 with a byte-order mark, a header
    // record, then one record each, every record ending in CR LF.
    std::string CsvText() const;

    const std::deque<TrafficEntry>& entries() const { return entries_; }
    // The lines of the list, numbers controls.lstTrafico.first onwards.
    const std::deque<TrafficListLine>& lines() const { return lines_; }
    const std::array<int, TRAFFIC_OUTCOME_COUNT>& counts() const { return counts_; }
    int discardCount() const { return discards_; }
    bool paused() const { return paused_; }

    TrafficMonitorWindowControls controls;

private:
    void exchangeFinished(const ExchangeRecord& exchange);
    void append(TrafficListLine line);
    void showCounts();
    // One counter's caption: an outcome's, or TRAFFIC_OUTCOME_COUNT for the dropped bytes.
    void showCount(int counter);

    FrameLink& link_;
    Desktop& desktop_;
    std::deque<TrafficEntry> entries_;
    std::deque<TrafficListLine> lines_;
    std::array<int, TRAFFIC_OUTCOME_COUNT> counts_{};
    int discards_ = 0;
    bool paused_ = false;
    Connection watching_;  // connected while the window is up
};

}  // namespace visor
