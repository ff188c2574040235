#include "publish/panel_message.h"

#include <cstdio>

namespace visor {

std::string IsoTimeMs(long long msSince1970) {
    long long days = msSince1970 / 86400000;
    long long ms = msSince1970 % 86400000;
    if (ms < 0) {
        ms += 86400000;
        --days;
    }
    // Civil date from a day count (the proleptic Gregorian calendar).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) {
        char text[96];
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", year, month,
                      day, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
        return text;
    }
    // Written digit by digit: every message of a reading has its time, and the general
    // formatting costs more than the rest of the message.
    std::string text = "0000-00-00T00:00:00.000Z";
    const auto put = [&text](std::size_t end, long long value) {
        for (std::size_t i = end; value > 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
    };
    put(3, year);
    put(6, month);
    put(9, day);
    put(12, ms / 3600000);
    put(15, ms / 60000 % 60);
    put(18, ms / 1000 % 60);
    put(22, ms % 1000);
    return text;
}

std::string JsonString(const std::string& utf8Text) {
    std::string out = "\"";
    for (const char c : utf8Text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", b);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* ReadingQuality(const PanelReading& reading) {
    switch (reading.failure) {
        case ReadFailure::None:
            break;
        case ReadFailure::NoAnswer:
            return "no_answer";
        case ReadFailure::DamagedReply:
            return "damaged_reply";
        case ReadFailure::PortClosed:
            return "port_closed";
    }
    return reading.doubtful ? "doubtful" : "good";
}

std::optional<int> NameValue(const PanelReading& reading, int k) {
    if (!reading.valid()) return std::nullopt;
    return reading.values[k] ? *reading.values[k] : reading.bytes[k];
}

std::string NameJson(const PanelReading& reading, int k, long long sequence) {
    return NameJson(NameValue(reading, k), IsoTimeMs(reading.wallClockMs), ReadingQuality(reading), sequence);
}

std::string NameJson(std::optional<int> value, std::string_view isoTime, std::string_view quality,
                     long long sequence) {
    std::string json;
    json.reserve(96);
    json += "{\"value\":";
    json += value ? std::to_string(*value) : "null";
    json += ",\"time\":\"";
    json += isoTime;
    json += "\",\"quality\":\"";
    json += quality;
    json += "\",\"seq\":";
    json += std::to_string(sequence);
    json += '}';
    return json;
}

std::string HealthJson(bool answering, long long sinceMs, const std::string& reason) {
    return std::string("{\"state\":\"") + (answering ? "answering" : "silent") + "\",\"since\":\"" +
           IsoTimeMs(sinceMs) + "\",\"reason\":" + (answering ? "null" : JsonString(reason)) + "}";
}

std::string PanelJson(const PanelReading& reading, std::optional<long long> sequence) {
    std::string json = "{\"time\":\"" + IsoTimeMs(reading.wallClockMs) +
                       "\",\"controller\":" + std::to_string(reading.controller) +
                       ",\"base\":" + std::to_string(reading.base) + ",\"bytes\":[";
    for (int k = 0; k < 16; ++k) json += (k ? "," : "") + std::to_string(reading.bytes[k]);
    json += "],\"values\":[";
    for (int k = 0; k < 16; ++k)
        json += (k ? "," : "") + (reading.values[k] ? std::to_string(*reading.values[k]) : "null");
    json += "],\"names\":[";
    for (int k = 0; k < 16; ++k) json += (k ? "," : "") + JsonString(reading.names[k]);
    json += "],\"quality\":\"" + std::string(ReadingQuality(reading)) + "\"";
    if (sequence) json += ",\"seq\":" + std::to_string(*sequence);
    return json + "}";
}

}  // namespace visor
