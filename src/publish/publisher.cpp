#include "publish/publisher.h"

#include <algorithm>

#include "publish/discovery.h"

namespace visor {

Publisher::Publisher(BrokerClient& client, EventLoop& events, CommErrorLog& errorLog)
    : client_(client), events_(events), errorLog_(errorLog) {
    retryTimer_ = events_.createTimer([this] {
        retryTimer_->setInterval(0);
        connect();
    });
    client_.setEvents(this);
}

Publisher::~Publisher() {
    client_.setEvents(nullptr);
    client_.Close();
}

void Publisher::Start(const PublishOptions& options) {
    // Names published under other topics are not this connection's to clear.
    if (options.topicPrefix != options_.topicPrefix || options.station != options_.station)
        publishedNames_.fill({});
    options_ = options;
    nameTopics_.clear();
    panelTopics_.clear();
    options_.qos = std::clamp(options_.qos, 0, 1);
    options_.queueLimit = std::max(options_.queueLimit, 1);
    options_.queueSeconds = std::max(options_.queueSeconds, 0);
    // New dead bands: every name's next value is news.
    byException_.setReporting(options_.byException);
    retryDelayMs_ = PUBLISH_FIRST_RETRY_MS;
    credentialsRefused_ = false;
    // New options: their first failure is said, whatever the earlier ones did.
    outageLogged_ = false;
    takeoverSaid_ = false;
    connect();
}

void Publisher::Stop() {
    retryTimer_->setInterval(0);
    client_.Close();
    waiting_.insert(waiting_.begin(), inFlight_.begin(), inFlight_.end());
    inFlight_.clear();
    state_ = PublishState::Stopped;
}

void Publisher::connect() {
    BrokerConnection c;
    c.host = options_.address.host;
    c.port = options_.address.port;
    c.tls = options_.address.tls;
    c.caFile = options_.caFile;
    c.certFile = options_.certFile;
    c.keyFile = options_.keyFile;
    c.user = options_.user;
    c.password = options_.password;
    c.clientId = ClientIdentifier(options_.topics());
    c.willTopic = StatusTopic(options_.topics());
    c.willPayload = "offline";
    c.willQos = options_.qos;
    if (!options_.writable.empty()) c.subscriptions = {WriteRequestFilter(options_.topics())};
    state_ = PublishState::Connecting;
    client_.Connect(c);
}

void Publisher::brokerConnected() {
    if (state_ != PublishState::Connecting) return;
    state_ = PublishState::Connected;
    // The attempts start again from 1 s once this connection has lasted (see brokerConnectionLost).
    connectedAtMs_ = events_.nowMs();
    // Id 0 is no message of the queue: its confirmation is not waited for.
    std::vector<BrokerMessage> now{{0, StatusTopic(options_.topics()), "online", options_.qos, true}};
    for (auto& [controller, health] : health_)
        if (health.pending) {
            now.push_back(healthMessage(controller, health));
            health.pending = false;
        }
    if (!options_.discoveryPrefix.empty())
        for (const auto& [name, controller] : discovered_) now.push_back(discoveryMessage(name, controller));
    client_.Publish(std::move(now));
    if (!takeoverSaid_ && (outageLogged_ || (everConnected_ && droppedInOutage_ > 0))) {
        std::string line = "conectado de nuevo con el broker " + shownBroker();
        if (droppedInOutage_ > 0)
            line += "; se descartaron " + std::to_string(droppedInOutage_) + " mensajes por la cola llena";
        log(line);
        droppedInOutage_ = 0;
        overflowLogged_ = false;
    }
    outageLogged_ = false;
    everConnected_ = true;
    credentialsRefused_ = false;
    handOver();
}

void Publisher::brokerConnectFailed(BrokerRefusal refusal, const std::string& why) {
    if (state_ != PublishState::Connecting) return;
    if (refusal == BrokerRefusal::Credentials) {
        // One message, and no storm of attempts: the next ones come at the longest interval and
        // say nothing more until one succeeds.
        if (!credentialsRefused_)
            log("el broker " + shownBroker() +
                " rechazó el usuario o la contraseña; revise el usuario y el archivo de la contraseña");
        credentialsRefused_ = true;
        outageLogged_ = true;
        retryDelayMs_ = PUBLISH_LONGEST_RETRY_MS;
    } else if (!outageLogged_) {
        log("no se puede conectar con el broker " + shownBroker() + " (" + why + "); se reintentará");
        outageLogged_ = true;
    }
    retryLater();
}

void Publisher::brokerConnectionLost(const std::string& why) {
    if (state_ != PublishState::Connected) return;
    waiting_.insert(waiting_.begin(), inFlight_.begin(), inFlight_.end());
    inFlight_.clear();
    // A connection that lasted starts the attempts again from 1 s. One cut soon after it was made
    // goes on with the back-off: the broker keeps one connection per identifier, so two gateways
    // with one station take it from each other as soon as each is back.
    if (events_.nowMs() - connectedAtMs_ >= PUBLISH_STABLE_CONNECTION_MS) {
        retryDelayMs_ = PUBLISH_FIRST_RETRY_MS;
        shortConnections_ = 0;
        takeoverSaid_ = false;
    } else {
        ++shortConnections_;
    }
    if (shortConnections_ >= 2 && !takeoverSaid_) {
        log("el broker " + shownBroker() + " corta la conexión poco después de aceptarla, " +
            std::to_string(shortConnections_) + " veces seguidas: ¿otra pasarela usa la estación \"" +
            options_.station + "\" (identificador " + ClientIdentifier(options_.topics()) +
            ")? Dé a cada pasarela su propia estación (--station); se reintentará cada vez más despacio");
        takeoverSaid_ = true;
        outageLogged_ = true;
    } else if (!outageLogged_ && !takeoverSaid_) {
        log("se perdió la conexión con el broker " + shownBroker() + " (" + why +
            "); los mensajes esperan en la cola");
        outageLogged_ = true;
    }
    retryLater();
}

void Publisher::retryLater() {
    state_ = PublishState::WaitingToRetry;
    retryTimer_->setInterval(retryDelayMs_);
    retryDelayMs_ = std::min(retryDelayMs_ * 2, PUBLISH_LONGEST_RETRY_MS);
}

void Publisher::brokerDelivered(const std::vector<long long>& ids) {
    for (const long long id : ids) {
        const auto it =
            std::find_if(inFlight_.begin(), inFlight_.end(), [id](const Message& m) { return m.id == id; });
        if (it == inFlight_.end()) continue;
        inFlight_.erase(it);
        ++delivered_;
    }
    handOver();
    if (waiting() == 0 && overflowLogged_ && state_ == PublishState::Connected) {
        log("se descartaron " + std::to_string(droppedInOutage_) + " mensajes por la cola llena");
        droppedInOutage_ = 0;
        overflowLogged_ = false;
    }
}

// What fits in flight goes to the client in one batch: one wake-up of its network side.
void Publisher::handOver() {
    if (state_ != PublishState::Connected) return;
    const std::size_t room = static_cast<std::size_t>(PUBLISH_IN_FLIGHT_LIMIT) -
                             std::min(inFlight_.size(), static_cast<std::size_t>(PUBLISH_IN_FLIGHT_LIMIT));
    const std::size_t count = std::min(room, waiting_.size());
    if (count > 0) {
        std::vector<BrokerMessage> batch;
        batch.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            batch.push_back({waiting_[i].id, waiting_[i].topic, waiting_[i].payload, options_.qos, true});
        if (!client_.Publish(std::move(batch))) return;  // the loss is on its way
        for (std::size_t i = 0; i < count; ++i) {
            inFlight_.push_back(std::move(waiting_.front()));
            waiting_.pop_front();
        }
    }
    askPromptDelivery();
}

// A backlog drains as fast as the broker confirms; otherwise the confirmations wait for the next
// reading, which takes them (TakeDelivered) without a wake-up of their own.
void Publisher::askPromptDelivery() {
    const bool prompt = finishing_ || !waiting_.empty();
    if (prompt == promptDelivery_) return;
    promptDelivery_ = prompt;
    client_.DeliverPromptly(prompt);
}

bool Publisher::clientTakes(const Message& m) {
    // What the MQTT client refuses to send; our topics are ASCII, so only their length can fail.
    constexpr std::size_t LONGEST_PACKET = 268435455;
    if (m.topic.size() <= MQTT_LONGEST_TOPIC && m.payload.size() + m.topic.size() + 4 <= LONGEST_PACKET)
        return true;
    ++refused_;
    constexpr std::size_t SAID_TOPICS = 64;
    if (refusedTopics_.size() < SAID_TOPICS && refusedTopics_.insert(m.topic).second) {
        const std::string shown = m.topic.size() > 60 ? m.topic.substr(0, 60) + "..." : m.topic;
        log("se descarta el mensaje de " + shown + ": el tema tiene " + std::to_string(m.topic.size()) +
            " bytes y MQTT admite " + std::to_string(MQTT_LONGEST_TOPIC) + "; los demás siguen");
    }
    return false;
}

std::size_t Publisher::oldestWholeReading() const {
    // The front reading may be partly handed over already: the next one is the oldest whole one.
    std::size_t first = 0;
    if (!inFlight_.empty())
        while (first < waiting_.size() && waiting_[first].reading == inFlight_.back().reading) ++first;
    return first;
}

void Publisher::dropReadingAt(std::size_t first) {
    const long long reading = waiting_[first].reading;
    std::size_t end = first;
    while (end < waiting_.size() && waiting_[end].reading == reading) ++end;
    const auto count = static_cast<long long>(end - first);
    sendEveryName_ = true;
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(first),
                   waiting_.begin() + static_cast<std::ptrdiff_t>(end));
    dropped_ += count;
    droppedInOutage_ += count;
}

void Publisher::enqueueReading(std::vector<Message> messages) {
    const long long now = events_.nowMs();
    const long long reading = nextReading_++;
    std::vector<Message> taken;
    for (Message& m : messages) {
        if (!clientTakes(m)) continue;
        m.id = nextId_++;
        m.reading = reading;
        m.queuedMs = now;
        taken.push_back(std::move(m));
    }
    const long long before = dropped_;
    // Readings older than the span go first, then the oldest until the new one fits.
    if (options_.queueSeconds > 0) {
        const long long oldest = now - static_cast<long long>(options_.queueSeconds) * 1000;
        for (std::size_t i = oldestWholeReading(); i < waiting_.size() && waiting_[i].queuedMs < oldest;
             i = oldestWholeReading())
            dropReadingAt(i);
    }
    while (waiting() + taken.size() > static_cast<std::size_t>(options_.queueLimit)) {
        const std::size_t i = oldestWholeReading();
        if (i == waiting_.size()) break;  // only the reading being handed over is left: it goes on
        dropReadingAt(i);
    }
    if (dropped_ > before && !overflowLogged_) {
        std::string limit = std::to_string(options_.queueLimit) + " mensajes";
        if (options_.queueSeconds > 0)
            limit = std::to_string(options_.queueSeconds) + " s de lecturas o " + limit;
        log("la cola está llena (" + limit + "); se descartan las lecturas más antiguas");
        overflowLogged_ = true;
    }
    for (Message& m : taken) waiting_.push_back(std::move(m));
}

void Publisher::brokerMessageArrived(const BrokerIncoming& message) {
    if (onRequest) onRequest(message);
}

bool Publisher::PublishAnswer(const std::string& topic, const std::string& payload) {
    if (state_ != PublishState::Connected) return false;
    return client_.Publish({{0, topic, payload, 1, false}});
}

bool Publisher::FinishDelivering(int timeoutMs) {
    bool timedOut = false;
    const auto deadline = events_.createTimer([&timedOut] { timedOut = true; });
    deadline->setInterval(timeoutMs);
    // No next reading will take the confirmations: they come as events.
    finishing_ = true;
    askPromptDelivery();
    if (state_ == PublishState::Connected) client_.TakeDelivered();
    while (state_ == PublishState::Connected && waiting() > 0 && !timedOut) events_.waitForEvents();
    finishing_ = false;
    askPromptDelivery();
    deadline->setInterval(0);
    return waiting() == 0;
}

BrokerMessage Publisher::healthMessage(int controller, const Health& health) const {
    // Id 0: outside the queue, sent again at the next connection should this one be lost.
    return {0, HealthTopic(options_.topics(), controller),
            HealthJson(health.answering, health.sinceMs, health.reason), options_.qos, true};
}

void Publisher::trackHealth(const PanelReading& reading) {
    const bool answering = reading.valid();
    const auto known = health_.find(reading.controller);
    const bool first = known == health_.end();
    if (!first && known->second.answering == answering) return;
    Health& health = health_[reading.controller];
    health = {answering, reading.wallClockMs, answering ? "" : ReadingQuality(reading), true};
    if (state_ == PublishState::Connected && client_.Publish({healthMessage(reading.controller, health)}))
        health.pending = false;
    // The first answer of a controller is its start, not news.
    if (first && answering) return;
    if (!onHealthChange) return;
    const std::string id = "el controlador " + std::to_string(reading.controller);
    if (answering) {
        onHealthChange(id + " responde de nuevo");
    } else {
        const char* why = reading.failure == ReadFailure::NoAnswer       ? "no contesta"
                          : reading.failure == ReadFailure::DamagedReply ? "respuesta dañada"
                                                                         : "puerto cerrado";
        onHealthChange(id + " no responde desde " + IsoTimeMs(reading.wallClockMs) + " (" + why + ")");
    }
}

BrokerMessage Publisher::discoveryMessage(const std::string& name, int controller) const {
    // Id 0: outside the queue, as the health; every connection sends them all again.
    return {0, DiscoveryTopic(options_.discoveryPrefix, options_.topics(), name),
            DiscoveryConfig(options_.topics(), name, controller, options_.qos), options_.qos, true};
}

void Publisher::discover(const PanelReading& reading, std::vector<BrokerMessage>& configs) {
    if (options_.discoveryPrefix.empty()) return;
    for (const std::string& name : reading.names) {
        // A name whose own topic MQTT cannot carry has no values to show.
        if (name.empty() || !NameMakesTopic(options_.topics(), name) ||
            DiscoveryTopic(options_.discoveryPrefix, options_.topics(), name).size() > MQTT_LONGEST_TOPIC)
            continue;
        const auto [known, added] = discovered_.try_emplace(name, reading.controller);
        if (!added && known->second == reading.controller) continue;
        known->second = reading.controller;
        configs.push_back(discoveryMessage(name, reading.controller));
    }
}

const std::string& Publisher::nameTopic(const std::string& name) {
    // Names come from the EQU table; one renamed again and again makes new ones.
    constexpr std::size_t KEPT = 4096;
    if (nameTopics_.size() >= KEPT) nameTopics_.clear();
    const auto [it, added] = nameTopics_.try_emplace(name);
    if (added) it->second = EquTopic(options_.topics(), name);
    return it->second;
}

const std::string& Publisher::panelTopic(int panel) {
    const auto [it, added] = panelTopics_.try_emplace(panel);
    if (added) it->second = PanelTopic(options_.topics(), panel);
    return it->second;
}

namespace {
std::string TrimmedName(const std::string& name) {
    const std::size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}
}  // namespace

void Publisher::countNames() {
    if (!equNames_) return;
    if (namesCounted_ && *namesCounted_ == *equNames_) return;
    namesCounted_ = std::make_unique<EquNames>(*equNames_);
    nameCounts_.clear();
    for (int a = 0; a < PUBLISHED_NAME_ADDRESSES; ++a) {
        std::string name = TrimmedName((*equNames_)[static_cast<std::size_t>(a)]);
        if (!name.empty()) ++nameCounts_[std::move(name)];
    }
}

bool Publisher::nameShared(int address, const std::string& name) {
    if (!equNames_ || address < 0 || address >= PUBLISHED_NAME_ADDRESSES) return false;
    const auto counted = nameCounts_.find(TrimmedName((*equNames_)[static_cast<std::size_t>(address)]));
    if (counted == nameCounts_.end() || counted->second < 2) {
        if (!sharedNamesSaid_.empty()) sharedNamesSaid_.erase(name);
        return false;
    }
    const std::vector<int> others = OtherAddressesNamedAs(*equNames_, address);
    constexpr std::size_t SAID_NAMES = 64;
    if (sharedNamesSaid_.size() < SAID_NAMES && sharedNamesSaid_.insert(name).second) {
        SharedName shared{name, others};
        shared.addresses.insert(std::lower_bound(shared.addresses.begin(), shared.addresses.end(), address),
                                address);
        log(SharedNameText(shared) + ": no se publica en " + EquTopic(options_.topics(), name) +
            " mientras no sea de una sola dirección; dé a cada dirección su propio nombre");
    }
    return true;
}

void Publisher::nameAt(int address, const std::string& name, std::vector<Message>& messages) {
    std::string& last = publishedNames_[static_cast<std::size_t>(address)];
    if (last == name) return;
    const std::string old = std::move(last);
    last = name;
    if (old.empty()) return;
    for (const std::string& other : publishedNames_)
        if (other == old) return;
    // Queued with the reading, so it comes after the last value the old name had. Should the name
    // come back, its first value is news again, whatever report by exception last sent of it.
    messages.push_back({0, 0, 0, EquTopic(options_.topics(), old), ""});
    byException_.Forget(old);
    // Its sensor goes from the broker's store too, or Home Assistant goes on showing it.
    if (discovered_.erase(old) > 0)
        messages.push_back({0, 0, 0, DiscoveryTopic(options_.discoveryPrefix, options_.topics(), old), ""});
}

void Publisher::PublishReading(const PanelReading& reading) {
    if (state_ == PublishState::Stopped) return;
    // The confirmations that came since the last reading, so that they make room in flight.
    if (state_ == PublishState::Connected) client_.TakeDelivered();
    trackHealth(reading);
    // A sensor's configuration goes before its first value (and, after a change of controller,
    // before the first value from the new one).
    std::vector<BrokerMessage> configs;
    discover(reading, configs);
    if (!configs.empty() && state_ == PublishState::Connected) client_.Publish(std::move(configs));
    // Every reading has its number, so that a consumer can count what it missed.
    const long long sequence = ++sequence_;
    std::vector<Message> messages;
    messages.reserve(17);
    // A failed read leaves the panel's message as it was (with its own time), and tells each name
    // that it has no value now, and why.
    if (reading.valid())
        messages.push_back({0, 0, 0, panelTopic(reading.panel), PanelJson(reading, sequence)});
    countNames();
    const std::string time = IsoTimeMs(reading.wallClockMs);
    if (sendEveryName_ && state_ == PublishState::Connected) {
        byException_.setReporting(options_.byException);
        sendEveryName_ = false;
    }
    const std::string quality = ReadingQuality(reading);
    for (int k = 0; k < 16; ++k) {
        const int address = reading.base + k;
        const std::string& name = reading.names[k];
        const bool named = !name.empty() && !nameShared(address, name);
        if (address >= 0 && address < PUBLISHED_NAME_ADDRESSES)
            nameAt(address, named ? name : std::string(), messages);
        if (!named || !byException_.Publishes(name, NameValue(reading, k), quality, reading.monotonicMs))
            continue;
        messages.push_back(
            {0, 0, 0, nameTopic(name), NameJson(NameValue(reading, k), time, quality, sequence)});
    }
    enqueueReading(std::move(messages));
    handOver();
}

}  // namespace visor
