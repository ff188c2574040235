#include "publish/broker_writes.h"

#include <nlohmann/json.hpp>

#include "publish/topics.h"
#include "reading/cell_texts.h"
#include "shared/cp1252_text.h"

namespace visor {

namespace {
using nlohmann::json;

// The frame kind that carries a whole 16-byte block.
constexpr std::int16_t LONG_FRAMES = 1;
// The names are by byte address below the word region, and by word number (512..575) for a word
// of the word region.
constexpr int NAMED_ADDRESSES = 576;
constexpr int FIRST_REGION_WORD = 512;
constexpr int REGION_WORDS = 64;

// The value and the request's own id of a payload: a whole number, or {"value":N,"id":...}.
bool ParseRequest(const std::string& payload, long long& value, std::string& id) {
    if (payload.size() > WRITE_REQUEST_LONGEST) return false;
    const json parsed = json::parse(payload, nullptr, false);
    if (parsed.is_discarded()) return false;
    const json* number = &parsed;
    if (parsed.is_object()) {
        const auto v = parsed.find("value");
        if (v == parsed.end()) return false;
        number = &*v;
        if (const auto i = parsed.find("id"); i != parsed.end()) {
            if (i->is_string())
                id = i->get<std::string>();
            else if (i->is_number_integer())
                id = i->dump();
            else
                return false;
        }
    }
    if (number->is_number_unsigned()) {
        if (number->get<unsigned long long>() > 1000000000ULL) return false;
        value = static_cast<long long>(number->get<unsigned long long>());
        return true;
    }
    if (!number->is_number_integer()) return false;
    value = number->get<long long>();
    return value >= -1000000000LL;
}

std::string Shown(const std::string& text) {
    const std::string quoted = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    return quoted.size() > 42 ? quoted.substr(0, 40) + "...\"" : quoted;
}
}  // namespace

BrokerWrites::BrokerWrites(Publisher& publisher, Acquisition& acquisition, FrameLink& link,
                           const AppSettings& settings, const EquNames& names, EventLoop& events,
                           CommErrorLog& errorLog)
    : publisher_(publisher),
      acquisition_(acquisition),
      link_(link),
      settings_(settings),
      names_(names),
      events_(events),
      errorLog_(errorLog) {
    publisher_.onRequest = [this](const BrokerIncoming& message) { Request(message); };
    acquisition_.setSlotTask(SLOT_BROKER_WRITE, this);
    // The loop stopped with requests waiting: they would go out at some later "Recibir", long
    // after the one who asked has given up.
    stopped_ = acquisition_.stateChanged.connect([this](const AcquisitionState& state) {
        if (state.running) return;
        while (!waiting_.empty()) {
            const Write w = waiting_.front();
            waiting_.pop_front();
            refuse(w, "la lectura se detuvo antes de escribir");
        }
    });
}

BrokerWrites::~BrokerWrites() {
    publisher_.onRequest = nullptr;
    acquisition_.setSlotTask(SLOT_BROKER_WRITE, nullptr);
}

void BrokerWrites::answer(const Write& w, const std::string& text, const std::string& logLine,
                          const char* result, const std::string& reason, std::optional<long long> readBack) {
    json object = json::parse(text);
    if (!w.id.empty()) object["id"] = w.id;
    publisher_.PublishAnswer(w.resultTopic, object.dump(-1, ' ', false, json::error_handler_t::replace));
    errorLog_.LogCommError("MQTT: " + logLine);
    const bool done = std::string(result) == "written";
    if (done)
        ++written_;
    else
        ++refused_;
    BrokerWriteAnswer told;
    told.wallClockMs = events_.wallClockMs();
    told.name = w.name;
    told.controller = w.controller;
    told.address = w.address;
    told.word = w.word;
    if (w.valueKnown) told.value = w.value;
    told.result = result;
    told.readBack = readBack;
    told.reason = reason;
    told.id = w.id;
    answered(told);
}

void BrokerWrites::refuse(const Write& w, const std::string& why, const char* result) {
    const json object = {{"result", result}, {"reason", why}};
    answer(w, object.dump(-1, ' ', false, json::error_handler_t::replace),
           std::string("escritura de ") + w.name +
               (std::string(result) == "refused" ? " rechazada: " : " fallida: ") + why,
           result, why, std::nullopt);
}

void BrokerWrites::pruneRepeats(long long now) {
    for (auto it = seen_.begin(); it != seen_.end();)
        it = now - it->second > REPEAT_WINDOW_MS ? seen_.erase(it) : std::next(it);
}

std::string BrokerWrites::refusalNow(int controller, int block) const {
    if (!link_.port().isOpen()) return "el puerto está cerrado";
    if (!acquisition_.state().running) return "la lectura no está en marcha";
    for (int p = 0; p < PANEL_COUNT; ++p) {
        const int mode = settings_.panelMode[p];
        if (mode == MODE_EDITING && settings_.panelStation[p] == controller &&
            settings_.panelBase[p] / 16 == block)
            return "el panel " + std::to_string(p + 1) + " está editando ese bloque";
        if (mode == MODE_WRITE_PENDING) {
            const HeldWrite held = acquisition_.heldWrite(p);
            if (held.plcId == controller && held.block == block)
                return "el panel " + std::to_string(p + 1) + " tiene una escritura de ese bloque pendiente";
        }
    }
    return {};
}

void BrokerWrites::Request(const BrokerIncoming& message) {
    const PublishOptions& options = publisher_.options();
    const std::string filter = WriteRequestFilter(options.topics());
    const std::string prefix = filter.substr(0, filter.size() - 5);  // without "+/set"
    const std::string& topic = message.topic;
    if (topic.size() <= prefix.size() + 4 || topic.compare(0, prefix.size(), prefix) != 0 ||
        topic.compare(topic.size() - 4, 4, "/set") != 0)
        return;  // no request of ours
    const std::string level = topic.substr(prefix.size(), topic.size() - prefix.size() - 4);
    const std::string resultTopic = topic + "/result";
    // An empty message is how a retained one is cleared from the broker: no request.
    if (message.payload.empty()) return;
    const long long now = events_.nowMs();

    // The request as far as it is known, for its answer and its record.
    Write asked;
    asked.resultTopic = resultTopic;
    asked.name = level;
    long long value = 0;
    std::string id;
    const bool wellFormed = ParseRequest(message.payload, value, id);
    asked.id = id;
    asked.value = value;
    asked.valueKnown = wellFormed;
    // Left on the broker by someone: acting on it at every connection would write it again and again.
    if (message.retain) {
        refuse(asked, "la petición quedó retenida en el broker y no se atiende; envíela sin retener");
        return;
    }
    // The same request again (the broker's redelivery, or the sender's own retry): written once,
    // answered once.
    pruneRepeats(now);
    const std::string key = !id.empty() ? "id " + level + " " + id
                            : message.qos > 0 && message.mid != 0
                                ? "mid " + std::to_string(message.mid) + " " + level + " " + message.payload
                                : std::string();
    if (!key.empty()) {
        if (seen_.count(key)) return;
        seen_[key] = now;
    }

    const WritableName* entry = nullptr;
    for (const WritableName& w : options.writable)
        if (TopicLevel(w.name) == level) entry = &w;
    if (!entry) {
        refuse(asked, "el nombre " + level + " no se puede escribir desde el broker");
        return;
    }
    const std::string& name = entry->name;
    asked.name = name;
    asked.controller = entry->controller;
    asked.type = entry->type;
    asked.isSigned = entry->isSigned;
    if (!wellFormed) {
        refuse(asked,
               "el valor " + Shown(message.payload) + " no es un número entero ni {\"value\": número}");
        return;
    }
    if (value < entry->min || value > entry->max) {
        refuse(asked, "el valor " + std::to_string(value) + " está fuera del rango permitido (" +
                          std::to_string(entry->min) + " a " + std::to_string(entry->max) + ")");
        return;
    }
    if (const auto last = lastRequestMs_.find(name);
        last != lastRequestMs_.end() && now - last->second < WRITE_REQUEST_INTERVAL_MS) {
        refuse(asked, "demasiadas peticiones: " + name + " admite una cada " +
                          std::to_string(WRITE_REQUEST_INTERVAL_MS / 1000) + " s");
        return;
    }
    const bool regionWord = entry->type == WritableType::RegionWord;
    const int firstEntry = regionWord ? FIRST_REGION_WORD : 0;
    const int endEntry = regionWord ? FIRST_REGION_WORD + REGION_WORDS : NAMED_ADDRESSES;
    int address = -1;
    int found = 0;
    for (int a = firstEntry; a < endEntry; ++a) {
        const std::string& equ = names_[a];
        const std::size_t end = equ.find_last_not_of(' ');
        if (end != std::string::npos && Cp1252ToUtf8(equ.substr(0, end + 1)) == name) {
            if (found++ == 0) address = a;
        }
    }
    if (found == 0) {
        refuse(asked, "el nombre " + name + " no está en la tabla EQU cargada" +
                          (regionWord ? " entre las palabras 512 a 575" : ""));
        return;
    }
    // A word of the word region: its low byte's address.
    const int word = regionWord ? address : -1;
    if (regionWord) address = WORD_REGION_BASE + 2 * (word - FIRST_REGION_WORD);
    asked.address = address;
    asked.word = word;
    if (found > 1) {
        refuse(asked, "el nombre " + name + " está en más de una dirección de la tabla EQU");
        return;
    }
    if (entry->type == WritableType::Word && (address % 16 == 15 || address + 1 >= NAMED_ADDRESSES)) {
        refuse(asked, "la palabra de " + name + " cruza el final de su bloque");
        return;
    }
    if (const std::string why = refusalNow(entry->controller, address / 16); !why.empty()) {
        refuse(asked, why);
        return;
    }
    if (waiting_.size() >= WAITING_WRITES_LIMIT) {
        refuse(asked, "hay demasiadas escrituras en espera");
        return;
    }
    lastRequestMs_[name] = now;
    waiting_.push_back(asked);
}

void BrokerWrites::serve(ExchangeServices& exchange) {
    const Write w = waiting_.front();
    waiting_.pop_front();
    const int block = w.address / 16;
    // What changed while it waited for its turn.
    if (const std::string why = refusalNow(w.controller, block); !why.empty()) {
        refuse(w, why);
        return;
    }
    FrameBuffer& f = exchange.frame();
    std::array<std::int16_t, 16> bytes{};
    const auto readBlock = [&] {
        f.plcId = static_cast<std::int16_t>(w.controller);
        f.frameFormat = LONG_FRAMES;
        f.block = static_cast<std::int16_t>(block);
        f.command = CMD_READ_BLOCK;
        exchange.SendFrame();
        if (!exchange.ReceiveFrame() || !link_.replyNamedRequest()) return false;
        for (int k = 0; k < 16; ++k) bytes[k] = static_cast<std::int16_t>(f.data[k] & 0xFF);
        return true;
    };
    const int k = w.address % 16;
    const auto valueOf = [&] {
        if (w.type == WritableType::RegionWord) return RegionWord(bytes[k], bytes[k + 1]);
        long long v = bytes[k];
        if (w.type == WritableType::Word) v |= static_cast<long long>(bytes[k + 1]) << 8;
        const long long top = w.type == WritableType::Word ? 0x10000 : 0x100;
        if (w.isSigned && v >= top / 2) v -= top;
        return v;
    };
    const std::string where =
        " en el controlador " + std::to_string(w.controller) + ", " +
        (w.word >= 0 ? "palabra " + std::to_string(w.word) + " (dirección " + std::to_string(w.address) + ")"
                     : "dirección " + std::to_string(w.address));
    if (!readBlock()) {
        refuse(w, "no se pudo leer el bloque antes de escribir" + where + "; no se escribió nada", "failed");
        return;
    }
    const long long unsignedValue = w.value & (w.type == WritableType::Byte ? 0xFF : 0xFFFF);
    bytes[k] = static_cast<std::int16_t>(unsignedValue & 0xFF);
    if (w.type == WritableType::Word) bytes[k + 1] = static_cast<std::int16_t>(unsignedValue >> 8);
    // Only the word's 14 bits change: the top two bits of its second byte stay as they were read.
    if (w.type == WritableType::RegionWord)
        bytes[k + 1] = static_cast<std::int16_t>((bytes[k + 1] & 0xC0) | ((unsignedValue >> 8) & 0x3F));
    f.plcId = static_cast<std::int16_t>(w.controller);
    f.frameFormat = LONG_FRAMES;
    f.block = static_cast<std::int16_t>(block);
    f.command = CMD_WRITE_BLOCK;
    for (int i = 0; i < 16; ++i) f.data[i] = bytes[i];
    exchange.SendFrame();
    if (!exchange.ReceiveFrame() || f.data[0] != WRITE_CONFIRMATION) {
        refuse(w, "el controlador no confirmó la escritura" + where, "failed");
        return;
    }
    json result = {
        {"result", "written"}, {"value", w.value}, {"controller", w.controller}, {"address", w.address}};
    if (w.word >= 0) result["word"] = w.word;
    std::string line = "escritura de " + w.name + " = " + std::to_string(w.value) + where + ": escrita";
    std::optional<long long> readBack;
    if (readBlock()) {
        readBack = valueOf();
        result["readBack"] = *readBack;
        line += ", leída " + std::to_string(*readBack);
    } else {
        result["readBack"] = nullptr;
        line += ", sin respuesta al leerla después";
    }
    answer(w, result.dump(-1, ' ', false, json::error_handler_t::replace), line, "written", "", readBack);
}

}  // namespace visor
