// The broker client on libmosquitto, with a network thread of its own. That thread connects with
// mosquitto_connect (name lookup, TCP, TLS: it may wait there, the program's thread never does)
// and then runs the library's loop itself, the way mosquitto_loop does, but waiting on the socket
// and on a wake-up of our own together: the program's thread hands a batch of messages over
// under a lock and wakes the thread once for all of them, and the thread publishes them on its
// side. The broker's confirmations wait for the program's thread to take them when it hands its
// next messages over (TakeDelivered), so that they wake nothing; those it does not take within a
// second are posted back as one event. What the thread hears is posted to the program's thread through `post`
// and reported there to BrokerEvents. Each Connect starts a fresh library client, so one holds no message of
// an earlier connection.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/broker_client.h"

namespace visor {

class MosquittoClient : public BrokerClient {
public:
    // Runs a function on the program's thread, later, between its other events; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;
    explicit MosquittoClient(Post post);
    ~MosquittoClient() override;
    MosquittoClient(const MosquittoClient&) = delete;
    MosquittoClient& operator=(const MosquittoClient&) = delete;

    void setEvents(BrokerEvents* events) override { events_ = events; }
    void Connect(const BrokerConnection& connection) override;
    void Close() override;
    bool Publish(std::vector<BrokerMessage> messages) override;
    void TakeDelivered() override;
    void DeliverPromptly(bool on) override;

    // What the network thread shares with the program's thread; it outlives the client while the
    // thread still waits in a connection attempt (platform/mqtt/mosquitto_client.cpp).
    struct Shared;

private:
    BrokerEvents* events_ = nullptr;
    unsigned generation_ = 0;  // of the newest Connect or Close; program's thread only
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace visor
