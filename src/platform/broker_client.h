// The connection to a message broker (MQTT) as the publishing needs it: connect with a last will,
// publish a message, hear back when it was delivered, connected or lost. The implementation
// (platform/mqtt) runs the network on its own, so nothing here ever waits on the network; it
// reports its events on the program's own thread, between other events.
#pragma once

#include <string>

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
};

enum class BrokerRefusal {
    None,         // the broker could not be reached or the connection failed
    Credentials,  // the broker refused the user name or the password (or the client is not allowed)
    Other,        // the broker refused for another reason (protocol, identifier)
};

class BrokerEvents {
public:
    virtual ~BrokerEvents() = default;
    virtual void brokerConnected() = 0;
    // A connection attempt failed; `why` is a short text for the log.
    virtual void brokerConnectFailed(BrokerRefusal refusal, const std::string& why) = 0;
    // An established connection ended.
    virtual void brokerConnectionLost(const std::string& why) = 0;
    // The broker has message `id` (QoS 1), or it has been sent (QoS 0).
    virtual void brokerDelivered(long long id) = 0;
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
    // Hands a message to the connection; false when there is none to take it.
    virtual bool Publish(long long id, const std::string& topic, const std::string& payload, int qos,
                         bool retain) = 0;
};

}  // namespace visor
