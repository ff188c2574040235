// The names a broker may write (visor-mqtt.json's "writable"): each EQU name listed with the
// controller it is written on, whether it is a byte or a word (low byte first, as the panels
// show it), signed or not, and the range of values allowed. Nothing else is written from the
// broker; an empty list, the default, writes nothing and listens to no request.
//   "writable":[{"name":"CONSIGNA","controller":1,"type":"word","signed":false,"min":0,"max":1500},
//               {"name":"TEMPERATURA","region":"word","max":16383}]
// "region":"word" names a word of the word region (WritableType::RegionWord) instead of a byte
// address.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace visor {

// A word of the word region (RegionWord) is named by its word number, 512..575, as the column
// "Dir" of a panel there shows it: 14 bits, the low byte and the low 6 bits of the next one.
enum class WritableType { Byte, Word, RegionWord };

struct WritableName {
    std::string name;  // as the EQU table has it, trailing blanks cut
    int controller = 1;
    WritableType type = WritableType::Byte;
    bool isSigned = false;
    long long min = 0;
    long long max = 255;
    bool operator==(const WritableName&) const = default;
};

// The most names a settings file may list.
constexpr std::size_t WRITABLE_NAMES_LIMIT = 256;

// The "writable" member of the settings object (missing: none). False with the cause in Spanish:
// a member of the wrong kind, a type other than "byte" or "word", a range the type cannot hold or
// upside down, a name given twice.
bool DecodeWritableNames(const nlohmann::json& settings, std::vector<WritableName>& names,
                         std::string& error);
nlohmann::json EncodeWritableNames(const std::vector<WritableName>& names);

// The smallest and largest value of a type.
long long LowestOf(WritableType type, bool isSigned);
long long HighestOf(WritableType type, bool isSigned);

}  // namespace visor
