// The connection to a message broker (MQTT) as the publishing needs it: connect with a last will,
// publish messages, hear back when they were delivered, connected or lost. The implementation
// (platform/mqtt) runs the network on its own, so nothing here ever waits on the network; it
// reports its events on the program's own thread, between other events.
#pragma once

#include <string>
#include <vector>

namespace visor {

struct BrokerConnection {
    std::string host;
    int port = 1883;
    bool tls = false;
    std::string caFile;    // with tls: the authorities to trust; empty = the system's store
    std::string certFile;  // with tls: an optional client certificate and its key
    std::string keyFile;
    std::string user;      // empty = no user name
    std::string password;  // never shown nor logged
    std::string clientId;
    int keepAliveSeconds = 30;
    // Sent by the broker on the client's behalf when the connection ends without a goodbye.
    std::string willTopic;
    std::string willPayload;
    int willQos = 1;
    // Topic filters subscribed to (QoS 1) each time the broker accepts the connection.
    std::vector<std::string> subscriptions;
};

enum class BrokerRefusal {
    None,         // the broker could not be reached or the connection failed
    Credentials,  // the broker refused the user name or the password (or the client is not allowed)
    Other,        // the broker refused for another reason (protocol, identifier)
};

// One message for the broker; `id` is the caller's, given back when the broker has it.
struct BrokerMessage {
    long long id = 0;
    std::string topic;
    std::string payload;
    int qos = 1;
    bool retain = true;
};

// A message the broker sent on one of the subscriptions.
struct BrokerIncoming {
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retain = false;  // a retained message the broker kept, handed over at subscription
    int mid = 0;          // the broker's message id (QoS 1); a redelivery carries the same
};

class BrokerEvents {
public:
    virtual ~BrokerEvents() = default;
    virtual void brokerConnected() = 0;
    // A connection attempt failed; `why` is a short text for the log.
    virtual void brokerConnectFailed(BrokerRefusal refusal, const std::string& why) = 0;
    // An established connection ended.
    virtual void brokerConnectionLost(const std::string& why) = 0;
    // The broker has these messages (QoS 1), or they have been sent (QoS 0), in the order the
    // confirmations came; the ones that come together are told in one call.
    virtual void brokerDelivered(const std::vector<long long>& ids) = 0;
    // A message on a subscription came.
    virtual void brokerMessageArrived(const BrokerIncoming&) {}
};

class BrokerClient {
public:
    virtual ~BrokerClient() = default;
    // Events go to `events` (or nowhere while null).
    virtual void setEvents(BrokerEvents* events) = 0;
    // Starts connecting, dropping any connection there was and every message it still held;
    // the outcome comes as brokerConnected or brokerConnectFailed.
    virtual void Connect(const BrokerConnection& connection) = 0;
    // Drops the connection without a goodbye (the broker then sends the last will); no events follow.
    virtual void Close() = 0;
    // Hands these messages to the connection together, in order; false when there is none to
    // take them (then none is taken).
    virtual bool Publish(std::vector<BrokerMessage> messages) = 0;
    // The broker's confirmations may wait for the program's thread to take them here, where it
    // hands its next messages over, so that they wake nothing: brokerDelivered reports them
    // before this returns. The ones not taken within a second come as an event by themselves.
    virtual void TakeDelivered() = 0;
    // While on, confirmations come as events as soon as they are in: for a caller with more
    // messages waiting for room, or one that waits for its last messages to be delivered.
    virtual void DeliverPromptly(bool on) = 0;
};

}  // namespace visor
