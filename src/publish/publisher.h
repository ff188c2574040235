// The gateway's side of the broker: every valid panel read becomes a retained message per panel
// and one per named address (publish/topics.h), queued in order and handed to the broker client
// while it is connected. The queue is bounded by a number of messages and, when asked, by a time
// span of readings: when it is full, or a reading has waited longer than the span, the oldest
// readings are dropped whole (a panel's message never goes without its names' or the other way
// round) and counted. A message the client could not take (a topic longer than MQTT allows) is
// dropped before it is queued, counted, and said once for its topic; the next ones go on. A lost or failed
// connection is tried again after 1 s, then 2, 4, ... up to 60 s (a connection cut within 10 s of being
// made goes on with that back-off, as when another gateway with the same station takes it back,
// which two such cuts in a row say once); each loss, each return and each overflow is
// one line of the error log, never one per message. Messages handed over but not yet confirmed go back to the
// head of the queue when the connection ends, so the queue drains in order (at least once: the broker may see
// one twice). The broker's "online"/"offline" state of the gateway is its status topic, "offline" being the
// last will. Nothing here waits on the network: the client reports back through BrokerEvents.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "link/comm_error_log.h"
#include "platform/broker_client.h"
#include "platform/event_loop.h"
#include "publish/broker_url.h"
#include "publish/panel_message.h"
#include "publish/report_by_exception.h"
#include "publish/shared_names.h"
#include "publish/topics.h"
#include "publish/writable_names.h"

namespace visor {

constexpr int PUBLISH_DEFAULT_QUEUE_LIMIT = 10000;
constexpr int PUBLISH_LARGEST_QUEUE_LIMIT = 100000000;
constexpr int PUBLISH_FIRST_RETRY_MS = 1000;
constexpr int PUBLISH_LONGEST_RETRY_MS = 60000;
// A connection that lasts this long starts the attempts after its loss again from the first delay.
constexpr int PUBLISH_STABLE_CONNECTION_MS = 10000;
// Messages handed to the client and not yet confirmed, at most: the confirmations of a reading
// come with the next one but one (the client reads them when the next one is handed over), so
// this holds two readings of 16 names each and room to spare.
constexpr int PUBLISH_IN_FLIGHT_LIMIT = 64;

struct PublishOptions {
    BrokerAddress address;
    std::string station;
    std::string topicPrefix = DEFAULT_TOPIC_PREFIX;  // the first level of every topic
    std::string user;
    std::string password;  // never logged
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    int qos = 1;
    int queueLimit = PUBLISH_DEFAULT_QUEUE_LIMIT;  // messages
    int queueSeconds = 0;                          // 0: readings wait however long the limit allows
    // The names the broker may write (publish/broker_writes.h); when there are any, the requests'
    // topics are subscribed to.
    std::vector<WritableName> writable;

    TopicRoot topics() const { return {topicPrefix, station}; }
    // Off by default: every read publishes every name (publish/report_by_exception.h).
    ExceptionReporting byException;
    // Home Assistant's discovery prefix (publish/discovery.h); empty: no discovery.
    std::string discoveryPrefix;
};

enum class PublishState { Stopped, Connecting, Connected, WaitingToRetry };

class Publisher : public BrokerEvents {
public:
    Publisher(BrokerClient& client, EventLoop& events, CommErrorLog& errorLog);
    ~Publisher() override;
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Connects with these options (dropping any earlier connection; the queue stays).
    void Start(const PublishOptions& options);
    // Drops the connection; the broker then marks the station "offline".
    void Stop();
    // Queues the messages of one panel read: for a failed one, its names' (no value, and why).
    void PublishReading(const PanelReading& reading);
    // For a program that is ending: handles events until the broker has every queued message or
    // `timeoutMs` have passed; true when nothing is left. Returns at once when not connected.
    bool FinishDelivering(int timeoutMs);

    PublishState state() const { return state_; }
    const PublishOptions& options() const { return options_; }
    long long delivered() const { return delivered_; }
    long long dropped() const { return dropped_; }
    // Messages the client could not take (never queued).
    long long refused() const { return refused_; }
    std::size_t waiting() const { return waiting_.size() + inFlight_.size(); }
    // The delay before the next attempt after a failure, in ms.
    int retryDelayMs() const { return retryDelayMs_; }
    bool credentialsRefused() const { return credentialsRefused_; }

    // The EQU table the readings' names come from. A name that two addresses share gets no value
    // on its topic while it is shared (said once), since a value there could not say which
    // address it is of; without a table, every name is published.
    void setEquNames(const EquNames* names) { equNames_ = names; }

    // The requests of the broker (messages on the subscriptions), for the broker writes.
    std::function<void(const BrokerIncoming&)> onRequest;
    // Sends one message at once, not retained and outside the queue (an answer to a request);
    // false when there is no connection to take it.
    bool PublishAnswer(const std::string& topic, const std::string& payload);
    // Each controller that a reading came from has a retained health message: answering, or silent
    // since the first failed read and why. It is sent when the state changes, outside the queue
    // (after an outage the broker gets the state of now at once, not the backlog's, and only the
    // changes it missed); each change is also told here, as one line of Spanish text.
    std::function<void(const std::string& line)> onHealthChange;

    // BrokerEvents
    void brokerConnected() override;
    void brokerConnectFailed(BrokerRefusal refusal, const std::string& why) override;
    void brokerConnectionLost(const std::string& why) override;
    void brokerDelivered(const std::vector<long long>& ids) override;
    void brokerMessageArrived(const BrokerIncoming& message) override;

private:
    struct Message {
        long long id = 0;
        long long reading = 0;  // the messages of one reading share it
        long long queuedMs = 0;
        std::string topic;
        std::string payload;
    };
    struct Health {
        bool answering = true;
        long long sinceMs = 0;
        std::string reason;
        bool pending = true;  // not yet handed to a connected client
    };
    void connect();
    // Notes the controller's state after `reading`; a change is told and, when connected, sent.
    void trackHealth(const PanelReading& reading);
    BrokerMessage healthMessage(int controller, const Health& health) const;
    // With discovery on, the configuration of the sensor of each name a reading publishes that is
    // new or read from another controller than before, into `configs`.
    void discover(const PanelReading& reading, std::vector<BrokerMessage>& configs);
    BrokerMessage discoveryMessage(const std::string& name, int controller) const;
    // True when the name of `address` is shared with another address; said once while it is.
    bool nameShared(int address, const std::string& name);
    // Counts again how many addresses have each name, when the table changed since the last
    // reading.
    void countNames();
    // The topic of a name, or of a panel, made once and kept.
    const std::string& nameTopic(const std::string& name);
    const std::string& panelTopic(int panel);
    // `address` (0..575) publishes under `name` now (none: empty). The name it published under
    // before, renamed or cleared since, has its retained value cleared from the broker (an empty
    // retained message, after its last value) unless another address publishes under it now; and
    // so has its sensor's discovery configuration.
    void nameAt(int address, const std::string& name, std::vector<Message>& messages);
    // Queues one reading's messages together, making room by dropping whole older readings.
    void enqueueReading(std::vector<Message> messages);
    bool clientTakes(const Message& message);
    // Where the oldest reading that waits whole (none of it handed over) starts; waiting_.size()
    // when there is none.
    std::size_t oldestWholeReading() const;
    void dropReadingAt(std::size_t first);
    void handOver();
    void askPromptDelivery();
    void retryLater();
    void log(const std::string& text) { errorLog_.LogCommError("MQTT: " + text); }
    std::string shownBroker() const { return ShownAddress(options_.address); }

    BrokerClient& client_;
    EventLoop& events_;
    CommErrorLog& errorLog_;
    std::unique_ptr<Timer> retryTimer_;
    PublishOptions options_;
    PublishState state_ = PublishState::Stopped;
    std::deque<Message> waiting_;   // not yet handed to the client, oldest first
    std::deque<Message> inFlight_;  // handed over, not yet confirmed, oldest first
    long long nextId_ = 1;
    long long delivered_ = 0;
    long long dropped_ = 0;
    long long refused_ = 0;
    long long nextReading_ = 1;
    long long sequence_ = 0;        // the number of the last reading published ("seq")
    std::map<int, Health> health_;  // by controller identifier
    ExceptionFilter byException_;
    // The names whose sensors were announced, with their controller; announced again at each
    // connection (a broker without persistence forgets them when it restarts).
    std::map<std::string, int> discovered_;
    // Readings were dropped: the broker may lack names' last values, so the first reading it gets
    // afterwards sends every name.
    bool sendEveryName_ = false;
    std::set<std::string> refusedTopics_;  // said once each (a bounded number of them)
    const EquNames* equNames_ = nullptr;
    std::set<std::string> sharedNamesSaid_;  // shared names said, until they are of one address again
    // The table as last counted, and how many of the published addresses have each of its names
    // (trailing blanks cut): looking at every address for each name of each reading cost more
    // than everything else the publishing does.
    std::unique_ptr<EquNames> namesCounted_;
    std::unordered_map<std::string, int> nameCounts_;
    // The topics made so far, by name and by panel (for the options' prefix and station).
    std::unordered_map<std::string, std::string> nameTopics_;
    std::map<int, std::string> panelTopics_;
    // The name each address published under last, for the names' topics left behind.
    std::array<std::string, PUBLISHED_NAME_ADDRESSES> publishedNames_;
    long long droppedInOutage_ = 0;  // since the last loss, told when the connection returns
    bool overflowLogged_ = false;
    bool outageLogged_ = false;  // a loss or failure was logged and its end not yet
    bool everConnected_ = false;
    bool credentialsRefused_ = false;
    int shortConnections_ = 0;   // cut in a row soon after they were made
    bool takeoverSaid_ = false;  // until a connection lasts again
    long long connectedAtMs_ = 0;
    int retryDelayMs_ = PUBLISH_FIRST_RETRY_MS;
    bool finishing_ = false;       // FinishDelivering waits for the last confirmations
    bool promptDelivery_ = false;  // asked of the client: confirmations as events, at once
};

}  // namespace visor
