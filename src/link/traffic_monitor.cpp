#include "link/traffic_monitor.h"

#include <cstdio>
#include <ctime>

#include "platform/stored_files.h"

namespace visor {

namespace {
constexpr const char* CSV_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr const char* CSV_HEADER = "fecha y hora,bit/s,ms,petición,respuesta,resultado,descartados antes";
constexpr std::size_t SHORT_REQUEST = 7;

bool IsWrite(int command) { return command == CMD_WRITE_BLOCK || command == CMD_WRITE_BLOCK_HIGH; }

std::tm LocalTime(long long wallClockMs) {
    const std::time_t seconds = static_cast<std::time_t>(wallClockMs / 1000);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

int Millisecond(long long wallClockMs) { return static_cast<int>(wallClockMs % 1000); }

std::string ByteCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }
}  // namespace

const char* TrafficOutcomeText(TrafficOutcome outcome) {
    switch (outcome) {
        case TRAFFIC_CORRECT:
            return "Correcta";
        case TRAFFIC_OTHER_REPLY:
            return "Correcta, de otro Id o bloque";
        case TRAFFIC_TIMEOUT:
            return "Sin respuesta";
        case TRAFFIC_INCOMPLETE:
            return "Incompleta";
        case TRAFFIC_BAD_CHECK:
            return "Error de verificación";
        case TRAFFIC_NOT_CONFIRMED:
            return "Escritura no confirmada";
        case TRAFFIC_PORT_FAILED:
            return "Falla del puerto";
        default:
            return "";
    }
}

unsigned TrafficOutcomeRgb(TrafficOutcome outcome) {
    // Dark enough to read on white; the failures in warm colours, the good replies in green.
    switch (outcome) {
        case TRAFFIC_CORRECT:
            return 0x006B00;
        case TRAFFIC_OTHER_REPLY:
            return 0x8A6A00;
        case TRAFFIC_TIMEOUT:
            return 0x8A00A8;
        case TRAFFIC_INCOMPLETE:
            return 0xC05800;
        case TRAFFIC_BAD_CHECK:
            return 0xD00000;
        case TRAFFIC_NOT_CONFIRMED:
            return 0x0048D0;
        case TRAFFIC_PORT_FAILED:
            return 0x800000;
        default:
            return 0;
    }
}

TrafficOutcome ClassifyExchange(const ExchangeRecord& e) {
    switch (e.outcome) {
        case ExchangeOutcome::Timeout:
            return e.reply.empty() ? TRAFFIC_TIMEOUT : TRAFFIC_INCOMPLETE;
        case ExchangeOutcome::BadCheck:
            return TRAFFIC_BAD_CHECK;
        case ExchangeOutcome::PortFailed:
            return TRAFFIC_PORT_FAILED;
        case ExchangeOutcome::Valid:
            break;
    }
    if (e.request.size() < 3 || e.reply.size() < 3) return TRAFFIC_CORRECT;
    const bool isShort = e.request.size() == SHORT_REQUEST;
    // A short frame has no block byte: its third byte is data.
    const bool sameAddress = ReplyNamesRequest(e.request[0], e.request[2], e.reply[0], e.reply[2], isShort);
    if (!sameAddress) return TRAFFIC_OTHER_REPLY;
    const std::size_t firstData = isShort ? 2 : 3;
    if (IsWrite(e.request[1]) && e.reply.size() > firstData && e.reply[firstData] != WRITE_CONFIRMATION)
        return TRAFFIC_NOT_CONFIRMED;
    return TRAFFIC_CORRECT;
}

std::string TimeOfDay(long long wallClockMs) {
    const std::tm t = LocalTime(wallClockMs);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec,
                  Millisecond(wallClockMs));
    return text;
}

std::string DateAndTime(long long wallClockMs) {
    const std::tm t = LocalTime(wallClockMs);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, Millisecond(wallClockMs));
    return text;
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += DIGITS[b >> 4];
        text += DIGITS[b & 15];
    }
    return text;
}

std::string TrafficResultText(const TrafficEntry& e) {
    std::string text = TrafficOutcomeText(e.outcome);
    if (e.outcome == TRAFFIC_INCOMPLETE)
        text += ": " + std::to_string(e.reply.size()) + " de " +
                ByteCount(static_cast<std::size_t>(e.replyLength));
    return text;
}

std::string TrafficLine(const TrafficEntry& e) {
    // Speed and waiting time in columns of their own, so that the frames line up below each other;
    // ">300 ms": the whole wait went by without the reply.
    const bool waitedInVain = e.outcome == TRAFFIC_TIMEOUT || e.outcome == TRAFFIC_INCOMPLETE;
    char columns[48];
    std::snprintf(columns, sizeof columns, "  %5d bit/s  %5s ms", e.baudRate,
                  ((waitedInVain ? ">" : "") + std::to_string(e.waitedMs)).c_str());
    return TimeOfDay(e.sentWallClockMs) + columns + "  " + HexBytes(e.request) + "  ->  " +
           (e.reply.empty() ? std::string("(nada)") : HexBytes(e.reply)) + "  " + TrafficResultText(e);
}

std::string TrafficDiscardedLine(const TrafficEntry& e) {
    return TimeOfDay(e.sentWallClockMs) +
           "  Descartados antes de la petición: " + ByteCount(e.discarded.size()) + "  " +
           HexBytes(e.discarded);
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string TrafficCsvLine(const TrafficEntry& e) {
    const std::string fields[] = {DateAndTime(e.sentWallClockMs),
                                  std::to_string(e.baudRate),
                                  std::to_string(e.waitedMs),
                                  HexBytes(e.request),
                                  HexBytes(e.reply),
                                  TrafficResultText(e),
                                  HexBytes(e.discarded)};
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) line += ',';
        line += CsvField(field);
    }
    return line;
}

TrafficMonitor::TrafficMonitor(FrameLink& link, Desktop& desktop) : link_(link), desktop_(desktop) {
    showCounts();
}

void TrafficMonitor::Show() {
    controls.window.exists = true;
    BringUp(controls.window);
    if (!watching_.connected())
        watching_ = link_.exchangeFinished.connect([this](const ExchangeRecord& e) { exchangeFinished(e); });
}

void TrafficMonitor::Close() {
    controls.window.visible = false;
    controls.window.exists = false;
    watching_.disconnect();
    // Opened again, the monitor follows the line as it did the first time.
    paused_ = false;
    controls.cmdPausa.caption = "&Pausa";
}

void TrafficMonitor::TogglePause() {
    paused_ = !paused_;
    controls.cmdPausa.caption = paused_ ? "&Seguir" : "&Pausa";
}

void TrafficMonitor::Clear() {
    entries_.clear();
    lines_.clear();
    controls.lstTrafico.first = controls.lstTrafico.end;
    counts_ = {};
    discards_ = 0;
    showCounts();
}

void TrafficMonitor::exchangeFinished(const ExchangeRecord& exchange) {
    TrafficEntry entry{
        exchange.sentWallClockMs, exchange.baudRate,    exchange.waitedMs,  exchange.request,
        exchange.reply,           exchange.replyLength, exchange.discarded, ClassifyExchange(exchange)};
    ++counts_[entry.outcome];
    showCount(entry.outcome);
    if (!entry.discarded.empty()) {
        ++discards_;
        showCount(TRAFFIC_OUTCOME_COUNT);
    }
    if (paused_) return;

    if (!entry.discarded.empty()) append({TrafficDiscardedLine(entry), TRAFFIC_DISCARDED_RGB});
    append({TrafficLine(entry), TrafficOutcomeRgb(entry.outcome)});
    entries_.push_back(std::move(entry));
    if (entries_.size() > static_cast<std::size_t>(TRAFFIC_MAX_LINES)) {
        // The oldest exchange goes with its lines: the line of dropped bytes, if any, and its own.
        const int lineCount = entries_.front().discarded.empty() ? 1 : 2;
        for (int i = 0; i < lineCount; ++i) lines_.pop_front();
        controls.lstTrafico.first += lineCount;
        entries_.pop_front();
    }
}

void TrafficMonitor::append(TrafficListLine line) {
    lines_.push_back(std::move(line));
    ++controls.lstTrafico.end;
}

void TrafficMonitor::showCounts() {
    for (int o = 0; o <= TRAFFIC_OUTCOME_COUNT; ++o) showCount(o);
}

void TrafficMonitor::showCount(int counter) {
    if (counter == TRAFFIC_OUTCOME_COUNT) {
        controls.lbDescartados.caption = "Descartados: " + std::to_string(discards_);
        return;
    }
    controls.lbCuenta[counter].caption =
        std::string(TrafficOutcomeText(static_cast<TrafficOutcome>(counter))) + ": " +
        std::to_string(counts_[counter]);
}

std::string TrafficMonitor::CsvText() const {
    std::string text = std::string(CSV_BYTE_ORDER_MARK) + CSV_HEADER + "\r\n";
    for (const TrafficEntry& e : entries_) text += TrafficCsvLine(e) + "\r\n";
    return text;
}

void TrafficMonitor::SaveCsv() {
    const auto path =
        desktop_.saveFileDialog({"Guardar el tráfico", "Archivos CSV (*.csv)|*.csv", "", "trafico.csv"});
    if (!path) return;
    const std::string text = CsvText();
    std::string error;
    if (!ReplaceFileContent(*path, std::vector<std::uint8_t>(text.begin(), text.end()), false, error))
        desktop_.messageBox("No se pudo guardar " + *path + ": " + error, MB_ICON_EXCLAMATION, "Error");
}

}  // namespace visor
