#include "history/recording_reader.h"

#include <algorithm>

#include "reading/cell_texts.h"
#include "record/record_csv.h"

namespace visor {

namespace {

constexpr std::string_view HEADER_START = "Fecha y hora;Panel;Controlador;Dirección;Lectura";
constexpr std::size_t FIXED_FIELDS = 5;
// An empty cell among a row's values.
constexpr int NO_VALUE = -1000000;
// A first line longer than this without its end is no recording's header.
constexpr std::size_t MAX_HEADER_BYTES = 64 * 1024;
// A line longer than this is damaged; its bytes are not kept while it waits for its end.
constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A decimal number, "-" allowed, of at most nine characters. A plain loop: every cell of a day's
// million rows comes here, and an unoptimised build spends several calls a digit in
// std::from_chars.
bool WholeNumber(std::string_view text, int& value) {
    const std::size_t size = text.size();
    if (size == 0 || size > 9) return false;
    const char* c = text.data();
    const bool negative = c[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i == size) return false;
    int v = 0;
    for (; i < size; ++i) {
        const int d = c[i] - '0';
        if (d < 0 || d > 9) return false;
        v = v * 10 + d;
    }
    value = negative ? -v : v;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A value as the panel's column shows it: decimal (signed), hex under a heading marked "(hex)",
// or hex written 0x... in any column.
bool ParseValue(std::string_view text, bool hexColumn, int& value) {
    bool hex = hexColumn;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 6) return false;
    if (!hex) return WholeNumber(text, value);
    value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        value = value * 16 + d;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Whether the first bytes of a file, before their line ends, can still be a recording's header.
bool CanBeHeader(std::string_view start) {
    if (start.size() > MAX_HEADER_BYTES) return false;
    const std::string_view mark = CSV_BYTE_ORDER_MARK;
    const std::size_t marked = std::min(start.size(), mark.size());
    if (start.substr(0, marked) == mark.substr(0, marked)) start.remove_prefix(marked);
    const std::size_t n = std::min(start.size(), HEADER_START.size());
    return start.substr(0, n) == HEADER_START.substr(0, n);
}

}  // namespace

bool ParseIsoTime(std::string_view t, std::int64_t& utcMs, int& offsetMinutes) {
    int year, month, day, hour, minute, second;
    if (t.size() < 20 || !Digits(t, 0, 4, year) || t[4] != '-' || !Digits(t, 5, 2, month) || t[7] != '-' ||
        !Digits(t, 8, 2, day) || t[10] != 'T' || !Digits(t, 11, 2, hour) || t[13] != ':' ||
        !Digits(t, 14, 2, minute) || t[16] != ':' || !Digits(t, 17, 2, second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    std::size_t at = 19;
    int millisecond = 0;
    if (t[at] == '.') {
        if (!Digits(t, at + 1, 3, millisecond)) return false;
        at += 4;
    }
    if (at >= t.size()) return false;
    int offset = 0;
    if (t[at] == 'Z') {
        ++at;
    } else if (t[at] == '+' || t[at] == '-') {
        int oh, om;
        if (!Digits(t, at + 1, 2, oh) || at + 3 >= t.size() || t[at + 3] != ':' ||
            !Digits(t, at + 4, 2, om) || oh > 23 || om > 59)
            return false;
        offset = (oh * 60 + om) * (t[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return false;
    }
    if (at != t.size()) return false;
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const long long local = ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + millisecond;
    utcMs = local - offset * 60000LL;
    offsetMinutes = offset;
    return true;
}

std::vector<std::string> ReportMessages(const ReadReport& r, const std::string& name) {
    std::vector<std::string> messages;
    if (r.notRecording) {
        messages.push_back("El archivo " + name +
                           " no es un registro de Visor: su primera línea no es la cabecera de un registro.");
        return messages;
    }
    if (r.damagedRows > 0)
        messages.push_back(std::to_string(r.damagedRows) + " filas dañadas en " + name +
                           " (la primera en la línea " + std::to_string(r.firstDamagedLine) +
                           "): se muestran las demás.");
    if (r.wrongColumnRows > 0)
        messages.push_back(std::to_string(r.wrongColumnRows) + " filas de " + name +
                           " no tienen las columnas de su cabecera (la primera en la línea " +
                           std::to_string(r.firstWrongColumnLine) + "): se omiten.");
    if (r.tornTail)
        messages.push_back("La última línea de " + name +
                           " está cortada (la grabación se interrumpió): se muestra hasta la anterior.");
    return messages;
}

ReadReport RecordingReader::report() const {
    ReadReport r = report_;
    r.notRecording = notRecording_;
    r.tornTail = !notRecording_ && !pending_.empty();
    return r;
}

bool RecordingReader::Feed(std::string_view bytes) {
    while (!bytes.empty() && !notRecording_) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            // A line still being written: kept for the next bytes, as long as a line can be.
            if (pending_.size() + bytes.size() <= MAX_LINE_BYTES + 1)
                pending_.append(bytes);
            else
                pending_.resize(MAX_LINE_BYTES + 1, '?');
            if (!started_ && !CanBeHeader(pending_)) notRecording_ = true;
            break;
        }
        std::string_view text = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (!pending_.empty()) {
            if (pending_.size() + text.size() <= MAX_LINE_BYTES + 1)
                pending_.append(text);
            else
                pending_.resize(MAX_LINE_BYTES + 1, '?');
            const std::string whole = std::move(pending_);
            pending_.clear();
            line(whole);
        } else {
            line(text);
        }
    }
    return !notRecording_;
}

void RecordingReader::line(std::string_view text) {
    ++lineNumber_;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!started_) {
        if (text.substr(0, 3) == CSV_BYTE_ORDER_MARK) text.remove_prefix(3);
        if (text.substr(0, HEADER_START.size()) != HEADER_START || !splitFields(text)) {
            notRecording_ = true;
            return;
        }
        started_ = true;
        header();
        return;
    }
    if (text.empty()) return;
    if (text.size() > MAX_LINE_BYTES) {
        damaged();
        return;
    }
    if (!splitFields(text)) {
        damaged();
        return;
    }
    if (text.substr(0, HEADER_START.size()) == HEADER_START)
        header();
    else
        row();
}

// Splits a line into fields by RFC 4180 with ";": quoted fields lose their quotes and their
// doubled quotes. False when a quote is not closed.
bool RecordingReader::splitFields(std::string_view text) {
    fields_.clear();
    unquoted_.clear();
    std::size_t at = 0;
    while (true) {
        if (at < text.size() && text[at] == '"') {
            std::string field;
            std::size_t i = at + 1;
            while (true) {
                if (i >= text.size()) return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            unquoted_.push_back(std::move(field));
            fields_.push_back(unquoted_.back());
            if (i == text.size()) return true;
            if (text[i] != CSV_SEPARATOR) return false;
            at = i + 1;
            continue;
        }
        const std::size_t end = text.find(CSV_SEPARATOR, at);
        if (end == std::string_view::npos) {
            fields_.push_back(text.substr(at));
            return true;
        }
        fields_.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

void RecordingReader::header() {
    columns_.clear();
    valueColumns_ = 0;
    for (std::size_t i = FIXED_FIELDS; i < fields_.size(); ++i) {
        Column column;
        std::string_view heading = Trimmed(fields_[i]);
        constexpr std::string_view HEX = " (hex)";
        if (heading.size() >= HEX.size() && heading.substr(heading.size() - HEX.size()) == HEX) {
            column.hex = true;
            heading.remove_suffix(HEX.size());
        }
        std::size_t digits = 0;
        while (digits < heading.size() && heading[digits] >= '0' && heading[digits] <= '9') ++digits;
        if (digits > 0 && digits <= 5 && (digits == heading.size() || heading[digits] == ' ')) {
            column.value = true;
            WholeNumber(heading.substr(0, digits), column.address);
            if (digits < heading.size()) column.name = std::string(heading.substr(digits + 1));
            ++valueColumns_;
        }
        columns_.push_back(std::move(column));
    }
    ++headerVersion_;
}

void RecordingReader::damaged() {
    if (report_.damagedRows++ == 0) report_.firstDamagedLine = lineNumber_;
}

HistorySegment& RecordingReader::segmentFor(int panel, int controller, int base, std::int64_t time,
                                            int offset) {
    auto& segments = store_.segments();
    if (segment_ >= 0) {
        HistorySegment& s = segments[static_cast<std::size_t>(segment_)];
        if (segmentHeader_ == headerVersion_ && s.panel == panel && s.controller == controller &&
            s.base == base && (s.times.empty() || s.times.back() <= time))
            return s;
    }
    HistorySegment s;
    s.panel = panel;
    s.controller = controller;
    s.base = base;
    s.offsetMinutes = offset;
    const bool words = InWordRegion(base);
    for (const Column& column : columns_)
        if (column.value)
            s.channels.push_back(store_.channel({panel, controller, words, column.address}, column.name));
    s.values.resize(s.channels.size());
    s.gaps.resize(s.channels.size());
    s.signedColumn.assign(s.channels.size(), false);
    if (rowHint_ > 0) {
        s.times.reserve(rowHint_);
        for (auto& column : s.values) column.reserve(rowHint_);
        rowHint_ = 0;
    }
    segments.push_back(std::move(s));
    segment_ = static_cast<long>(segments.size() - 1);
    segmentHeader_ = headerVersion_;
    return segments.back();
}

void RecordingReader::row() {
    std::int64_t time;
    int offset, panel, controller, base;
    if (fields_.size() < FIXED_FIELDS || !ParseIsoTime(fields_[0], time, offset) ||
        !WholeNumber(fields_[1], panel) || !WholeNumber(fields_[2], controller) ||
        !WholeNumber(fields_[3], base) || panel < 1 || panel > 3 || base < 0 || base > 0xFFFF) {
        damaged();
        return;
    }
    const bool failed = fields_[4] == READ_FAILED;
    const bool doubtful = fields_[4] == READ_DOUBTFUL;
    const std::size_t expected = FIXED_FIELDS + columns_.size();
    if (!failed && fields_.size() != expected) {
        if (report_.wrongColumnRows++ == 0) report_.firstWrongColumnLine = lineNumber_;
        return;
    }
    // The row's address must be the one its header heads: the first value column is its first
    // byte's address, or word number. Checked once for each address under a header: the rows
    // that follow repeat it.
    if (valueColumns_ > 0 && (checkedHeader_ != headerVersion_ || checkedBase_ != base)) {
        const Column* first = nullptr;
        for (const Column& c : columns_)
            if (c.value) {
                first = &c;
                break;
            }
        if (AddressCellText(base, 1) != std::to_string(first->address) ||
            valueColumns_ != (InWordRegion(base) ? 8 : 16)) {
            damaged();
            return;
        }
        checkedHeader_ = headerVersion_;
        checkedBase_ = base;
    }
    rowValues_.clear();
    if (!failed) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (!columns_[i].value) continue;
            int v;
            // A cell the panel marked is empty: no value there.
            if (fields_[FIXED_FIELDS + i].empty()) {
                rowValues_.push_back(NO_VALUE);
                continue;
            }
            if (!ParseValue(fields_[FIXED_FIELDS + i], columns_[i].hex, v) || v < -32768 || v > 65535) {
                damaged();
                return;
            }
            rowValues_.push_back(v);
        }
    }
    HistorySegment& s = segmentFor(panel, controller, base, time, offset);
    if (!failed) {
        // A column holds signed values or values past 32767, never both: its bits mean one of them.
        for (std::size_t k = 0; k < rowValues_.size(); ++k) {
            const int v = rowValues_[k];
            if (v == NO_VALUE) continue;
            if ((v < 0 && !s.signedColumn[k] &&
                 std::any_of(s.values[k].begin(), s.values[k].end(),
                             [](std::uint16_t b) { return b > 32767; })) ||
                (v > 32767 && s.signedColumn[k])) {
                damaged();
                return;
            }
        }
        const auto row = static_cast<std::uint32_t>(s.times.size());
        // A read in doubt may hold another block's bytes: its values are kept, and are no curve's.
        if (doubtful) s.doubtfulRows.push_back(row);
        for (std::size_t k = 0; k < rowValues_.size(); ++k) {
            const int v = rowValues_[k];
            if (v == NO_VALUE || doubtful) s.gaps[k].push_back(row);
            if (v != NO_VALUE && v < 0) s.signedColumn[k] = true;
            s.values[k].push_back(static_cast<std::uint16_t>(v == NO_VALUE ? 0 : v));
        }
    } else {
        const auto row = static_cast<std::uint32_t>(s.times.size());
        s.failedRows.push_back(row);
        for (auto& column : s.values) column.push_back(0);
        for (auto& column : s.gaps) column.push_back(row);
    }
    s.times.push_back(time);
    ++rowsStored_;
}

}  // namespace visor
