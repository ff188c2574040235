#include "publish/report_by_exception.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace visor {

namespace {
using nlohmann::json;

// A dead band larger than any value a panel shows (a 16-bit word) would only mean "never".
constexpr double LARGEST_DEAD_BAND = 65535;

bool DeadBand(const json& value, double& band) {
    if (!value.is_number()) return false;
    band = value.get<double>();
    return std::isfinite(band) && band >= 0 && band <= LARGEST_DEAD_BAND;
}

std::string TrimmedName(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}
}  // namespace

double ExceptionReporting::bandOf(const std::string& name) const {
    const auto own = deadBands.find(name);
    return own == deadBands.end() ? deadBand : own->second;
}

bool DecodeExceptionReporting(const json& settings, ExceptionReporting& reporting, std::string& error) {
    reporting = {};
    const auto member = settings.find("byException");
    if (member == settings.end() || member->is_null()) return true;
    const std::string range = "un número de 0 a " + std::to_string(static_cast<int>(LARGEST_DEAD_BAND));
    if (!member->is_object()) {
        error = "\"byException\" debe ser un objeto JSON";
        return false;
    }
    ExceptionReporting made;
    made.everySeconds = BY_EXCEPTION_DEFAULT_SECONDS;
    if (const auto every = member->find("everySeconds"); every != member->end()) {
        if (!every->is_number_integer() || every->get<long long>() < 0 ||
            every->get<long long>() > BY_EXCEPTION_LONGEST_SECONDS) {
            error = "\"byException\": \"everySeconds\" debe ser un número entero de segundos de 0 a " +
                    std::to_string(BY_EXCEPTION_LONGEST_SECONDS);
            return false;
        }
        made.everySeconds = static_cast<int>(every->get<long long>());
    }
    if (const auto band = member->find("deadBand");
        band != member->end() && !DeadBand(*band, made.deadBand)) {
        error = "\"byException\": \"deadBand\" debe ser " + range;
        return false;
    }
    if (const auto bands = member->find("deadBands"); bands != member->end()) {
        if (!bands->is_object() || bands->size() > BY_EXCEPTION_NAMES_LIMIT) {
            error = "\"byException\": \"deadBands\" debe ser un objeto de hasta " +
                    std::to_string(BY_EXCEPTION_NAMES_LIMIT) + " nombres con su banda";
            return false;
        }
        for (const auto& [name, value] : bands->items()) {
            double band = 0;
            const std::string trimmed = TrimmedName(name);
            if (trimmed.empty()) {
                error = "\"byException\": \"deadBands\" tiene un nombre vacío";
                return false;
            }
            if (!DeadBand(value, band)) {
                error = "\"byException\": la banda de " + trimmed + " debe ser " + range;
                return false;
            }
            if (!made.deadBands.emplace(trimmed, band).second) {
                error = "\"byException\": el nombre " + trimmed + " está dos veces en \"deadBands\"";
                return false;
            }
        }
    }
    reporting = made;
    return true;
}

json EncodeExceptionReporting(const ExceptionReporting& reporting) {
    json bands = json::object();
    for (const auto& [name, band] : reporting.deadBands) bands[name] = band;
    return {{"everySeconds", reporting.everySeconds}, {"deadBand", reporting.deadBand}, {"deadBands", bands}};
}

bool ExceptionFilter::Publishes(const std::string& name, std::optional<int> value, const std::string& quality,
                                long long monotonicMs) {
    if (!reporting_.on()) return true;
    const auto known = last_.find(name);
    bool news = known == last_.end();
    if (!news) {
        const Published& last = known->second;
        news = last.quality != quality || last.value.has_value() != value.has_value() ||
               monotonicMs - last.atMs >= static_cast<long long>(reporting_.everySeconds) * 1000 ||
               (value && std::abs(static_cast<double>(*value - *last.value)) > reporting_.bandOf(name));
    }
    if (news) last_[name] = {value, quality, monotonicMs};
    return news;
}

}  // namespace visor
