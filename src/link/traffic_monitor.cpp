#include "link/traffic_monitor.h"

#include <ctime>

#include "platform/stored_files.h"

namespace visor {

namespace {
constexpr const char* CSV_HEADER = "hora,peticion,respuesta,resultado";
constexpr std::size_t SHORT_REQUEST = 7;

bool IsWrite(int command) { return command == CMD_WRITE_BLOCK || command == CMD_WRITE_BLOCK_HIGH; }
}  // namespace

const char* TrafficOutcomeText(TrafficOutcome outcome) {
    switch (outcome) {
        case TRAFFIC_CORRECT:
            return "Correcta";
        case TRAFFIC_OTHER_REPLY:
            return "Correcta, de otro Id o bloque";
        case TRAFFIC_TIMEOUT:
            return "Sin respuesta";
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

TrafficOutcome ClassifyExchange(const ExchangeRecord& e) {
    switch (e.outcome) {
        case ExchangeOutcome::Timeout:
            return TRAFFIC_TIMEOUT;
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
    const bool sameAddress = e.reply[0] == e.request[0] && (isShort || e.reply[2] == e.request[2]);
    if (!sameAddress) return TRAFFIC_OTHER_REPLY;
    const std::size_t firstData = isShort ? 2 : 3;
    if (IsWrite(e.request[1]) && e.reply.size() > firstData && e.reply[firstData] != WRITE_CONFIRMATION)
        return TRAFFIC_NOT_CONFIRMED;
    return TRAFFIC_CORRECT;
}

std::string TimeOfDay(long long wallClockMs) {
    const std::time_t seconds = static_cast<std::time_t>(wallClockMs / 1000);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(wallClockMs % 1000));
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

std::string TrafficLine(const TrafficEntry& e) {
    return TimeOfDay(e.wallClockMs) + "  " + HexBytes(e.request) + "  ->  " +
           (e.reply.empty() ? std::string("(nada)") : HexBytes(e.reply)) + "  " +
           TrafficOutcomeText(e.outcome);
}

std::string TrafficCsvLine(const TrafficEntry& e) {
    return TimeOfDay(e.wallClockMs) + "," + HexBytes(e.request) + "," + HexBytes(e.reply) + "," +
           TrafficOutcomeText(e.outcome);
}

TrafficMonitor::TrafficMonitor(FrameLink& link, EventLoop& events, Desktop& desktop)
    : link_(link), events_(events), desktop_(desktop) {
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
}

void TrafficMonitor::TogglePause() {
    paused_ = !paused_;
    controls.cmdPausa.caption = paused_ ? "&Seguir" : "&Pausa";
}

void TrafficMonitor::Clear() {
    entries_.clear();
    counts_ = {};
    controls.lstTrafico.clear();
    showCounts();
}

void TrafficMonitor::exchangeFinished(const ExchangeRecord& exchange) {
    if (paused_) return;
    TrafficEntry entry{events_.wallClockMs(), exchange.request, exchange.reply, ClassifyExchange(exchange)};
    ++counts_[entry.outcome];
    controls.lstTrafico.push_back(TrafficLine(entry));
    entries_.push_back(std::move(entry));
    if (entries_.size() > static_cast<std::size_t>(TRAFFIC_MAX_LINES)) {
        entries_.pop_front();
        controls.lstTrafico.erase(controls.lstTrafico.begin());
    }
    showCounts();
}

void TrafficMonitor::showCounts() {
    for (int o = 0; o < TRAFFIC_OUTCOME_COUNT; ++o)
        controls.lbCuenta[o].caption = std::string(TrafficOutcomeText(static_cast<TrafficOutcome>(o))) +
                                       ": " + std::to_string(counts_[o]);
}

std::string TrafficMonitor::CsvText() const {
    std::string text = std::string(CSV_HEADER) + "\r\n";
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
