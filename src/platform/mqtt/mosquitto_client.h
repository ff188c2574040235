// The broker client on libmosquitto, with a network thread of its own: that thread connects
// (name lookup, TCP, TLS), runs the library's loop and hears the broker; the program's thread only
// hands messages over, which never waits on the network. What the thread hears is posted to the
// program's thread through `post` and reported there to BrokerEvents. Each Connect starts a fresh
// library client, so one holds no message of an earlier connection.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/broker_client.h"

struct mosquitto;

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
    bool Publish(long long id, const std::string& topic, const std::string& payload, int qos,
                 bool retain) override;

private:
    struct Session;  // one library client and what its thread knows of it
    void run();
    void runSession(Session& session, const BrokerConnection& connection);
    // From the network thread: runs `event` on the program's thread, unless the client is gone or
    // a newer Connect or Close came since, and only while someone listens.
    void report(unsigned generation, std::function<void(MosquittoClient&)> event);

    Post post_;
    BrokerEvents* events_ = nullptr;
    std::shared_ptr<MosquittoClient*> self_;  // reports check it: the client may be gone
    // Program's thread only.
    unsigned generation_ = 0;       // of the newest Connect or Close
    std::map<int, long long> ids_;  // the library's message id -> ours, this generation
    // Shared with the network thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::pair<unsigned, BrokerConnection>> request_;
    bool closeRequested_ = false;
    bool quit_ = false;
    mosquitto* current_ = nullptr;  // the connected session's client, for Publish
    unsigned currentGeneration_ = 0;
    std::thread thread_;
};

}  // namespace visor
