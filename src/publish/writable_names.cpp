#include "publish/writable_names.h"

#include <nlohmann/json.hpp>
#include <set>

namespace visor {

namespace {
using nlohmann::json;

bool Whole(const json& value, long long& out) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<long long>();
        return true;
    }
    if (value.is_number_unsigned() && value.get<unsigned long long>() <= 1000000000ULL) {
        out = static_cast<long long>(value.get<unsigned long long>());
        return true;
    }
    return false;
}
}  // namespace

long long LowestOf(WritableType type, bool isSigned) {
    if (!isSigned || type == WritableType::RegionWord) return 0;
    return type == WritableType::Byte ? -128 : -32768;
}

long long HighestOf(WritableType type, bool isSigned) {
    if (type == WritableType::RegionWord) return 0x3FFF;
    if (type == WritableType::Byte) return isSigned ? 127 : 255;
    return isSigned ? 32767 : 65535;
}

bool DecodeWritableNames(const json& settings, std::vector<WritableName>& names, std::string& error) {
    names.clear();
    const auto list = settings.find("writable");
    if (list == settings.end() || list->is_null()) return true;
    if (!list->is_array() || list->size() > WRITABLE_NAMES_LIMIT) {
        error =
            "\"writable\" debe ser una lista de hasta " + std::to_string(WRITABLE_NAMES_LIMIT) + " nombres";
        return false;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string where = "\"writable\", entrada " + std::to_string(i + 1) + ": ";
        if (!entry.is_object()) {
            error = where + "no es un objeto JSON";
            return false;
        }
        WritableName w;
        const auto name = entry.find("name");
        if (name == entry.end() || !name->is_string()) {
            error = where + "falta \"name\"";
            return false;
        }
        w.name = name->get<std::string>();
        while (!w.name.empty() && w.name.back() == ' ') w.name.pop_back();
        if (w.name.empty()) {
            error = where + "el nombre está vacío";
            return false;
        }
        if (!seen.insert(w.name).second) {
            error = where + "el nombre " + w.name + " ya está en la lista";
            return false;
        }
        if (const auto type = entry.find("type"); type != entry.end()) {
            if (*type == "byte") {
                w.type = WritableType::Byte;
            } else if (*type == "word") {
                w.type = WritableType::Word;
            } else {
                error = where + "\"type\" debe ser \"byte\" o \"word\"";
                return false;
            }
        }
        if (const auto s = entry.find("signed"); s != entry.end()) {
            if (!s->is_boolean()) {
                error = where + "\"signed\" debe ser true o false";
                return false;
            }
            w.isSigned = s->get<bool>();
        }
        if (const auto region = entry.find("region"); region != entry.end()) {
            if (*region == "word") {
                if (w.type != WritableType::Word && entry.contains("type")) {
                    error =
                        where +
                        "en la región de palabras el nombre es una palabra: \"type\" es \"word\" o no se da";
                    return false;
                }
                if (w.isSigned) {
                    error = where + "las palabras de la región de palabras no tienen signo";
                    return false;
                }
                w.type = WritableType::RegionWord;
            } else if (*region != "byte") {
                error = where + "\"region\" debe ser \"byte\" o \"word\"";
                return false;
            }
        }
        long long controller = 1;
        if (const auto c = entry.find("controller");
            c != entry.end() && (!Whole(*c, controller) || controller < 0 || controller > 255)) {
            error = where + "\"controller\" debe ser un número entero de 0 a 255";
            return false;
        }
        w.controller = static_cast<int>(controller);
        const long long lowest = LowestOf(w.type, w.isSigned), highest = HighestOf(w.type, w.isSigned);
        w.min = lowest;
        w.max = highest;
        const std::string range = "de " + std::to_string(lowest) + " a " + std::to_string(highest);
        for (const auto& [key, bound] :
             {std::pair<const char*, long long*>{"min", &w.min}, {"max", &w.max}}) {
            const auto it = entry.find(key);
            if (it == entry.end()) continue;
            if (!Whole(*it, *bound) || *bound < lowest || *bound > highest) {
                error = where + "\"" + key + "\" debe ser un número entero " + range;
                return false;
            }
        }
        if (w.min > w.max) {
            error = where + "\"min\" es mayor que \"max\"";
            return false;
        }
        names.push_back(w);
    }
    return true;
}

json EncodeWritableNames(const std::vector<WritableName>& names) {
    json list = json::array();
    for (const WritableName& w : names) {
        json entry = {{"name", w.name},
                      {"controller", w.controller},
                      {"type", w.type == WritableType::Byte ? "byte" : "word"},
                      {"signed", w.isSigned},
                      {"min", w.min},
                      {"max", w.max}};
        if (w.type == WritableType::RegionWord) entry["region"] = "word";
        list.push_back(entry);
    }
    return list;
}

}  // namespace visor
