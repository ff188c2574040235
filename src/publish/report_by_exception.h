// Report by exception (visor-mqtt.json's "byException", or --broker-by-exception): a name's value
// goes to the broker only when it is news, so that a plant of slow values does not carry every
// read of every name. News is a value that moved by more than the name's dead band from the one
// last published, a change of quality (a failed read, a doubtful reply, the answer again), or a
// value last published `everySeconds` ago or more (on the reading's own clock), which keeps a
// consumer sure the gateway still reads it. The panels' messages are not filtered: each read still
// gives its panel's message.
//   "byException":{"everySeconds":60,"deadBand":0,"deadBands":{"NIVEL":5,"TEMP HORNO":0.5}}
// A dead band is in the units the name's value is published in; names not listed take "deadBand"
// (0 by default: any change is news).
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace visor {

constexpr int BY_EXCEPTION_DEFAULT_SECONDS = 60;
constexpr int BY_EXCEPTION_LONGEST_SECONDS = 86400;
// The most names a settings file may give a dead band of their own.
constexpr std::size_t BY_EXCEPTION_NAMES_LIMIT = 4096;

struct ExceptionReporting {
    int everySeconds = 0;  // 0: off, every read publishes every name
    double deadBand = 0;
    std::map<std::string, double> deadBands;  // by name, trailing blanks cut
    bool on() const { return everySeconds > 0; }
    double bandOf(const std::string& name) const;
    bool operator==(const ExceptionReporting&) const = default;
};

// The "byException" member of the settings object (missing or null: off). False with the cause in
// Spanish for a member of the wrong kind or out of its range.
bool DecodeExceptionReporting(const nlohmann::json& settings, ExceptionReporting& reporting,
                              std::string& error);
nlohmann::json EncodeExceptionReporting(const ExceptionReporting& reporting);

// What was last published of each name, and whether a new reading's value is news.
class ExceptionFilter {
public:
    // With these settings, and nothing published yet.
    void setReporting(const ExceptionReporting& reporting) {
        reporting_ = reporting;
        last_.clear();
    }
    // True when `name`'s value (none for a failed read) with `quality`, read at `monotonicMs`, is
    // to be published; it is then the one later values are held against. Always true when off.
    bool Publishes(const std::string& name, std::optional<int> value, const std::string& quality,
                   long long monotonicMs);
    // `name`'s topic was cleared from the broker: its next value is news.
    void Forget(const std::string& name) { last_.erase(name); }

private:
    struct Published {
        std::optional<int> value;
        std::string quality;
        long long atMs = 0;
    };
    ExceptionReporting reporting_;
    std::map<std::string, Published> last_;
};

}  // namespace visor
