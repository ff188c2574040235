/*
 * Keeps one MQTT session at a time on a network thread and carries its events back to the
 * program's thread. Connect and Close leave their wish under mutex_ and raise generation_; run()
 * picks the wish up and runSession drives one library client until it fails or a newer wish
 * arrives. Events travel through report(), which drops those of an older generation. Publish
 * reaches the library client directly through current_, which is set only while a session is
 * connected.
 */
#include "platform/mqtt/mosquitto_client.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace visor {

namespace {

// The broker's answer to a connection request: 4/5 in MQTT 3.1.1, 134/135 in MQTT 5.
BrokerRefusal RefusalOf(int code) {
    if (code == 4 || code == 5 || code == 134 || code == 135) return BrokerRefusal::Credentials;
    return BrokerRefusal::Other;
}

// MOSQ_ERR_ERRNO only says that the reason is in errno, so this must be called before anything
// else can overwrite errno.
std::string ErrorText(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return mosquitto_strerror(rc);
}

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

struct MosquittoClient::Session {
    MosquittoClient* owner = nullptr;
    unsigned generation = 0;
    mosquitto* client = nullptr;
    bool accepted = false;  // the broker accepted the connection
    bool answered = false;  // the broker answered the request (accepted or refused)
};

MosquittoClient::MosquittoClient(Post post)
    : post_(std::move(post)), self_(std::make_shared<MosquittoClient*>(this)) {
    InitLibraryOnce();
    thread_ = std::thread([this] { run(); });
}

// Clearing the shared pointer first makes reports that are still queued do nothing when they run
// later. The join then waits until the network thread has left its current loop turn and destroyed
// its session, since that thread uses the members of this object.
MosquittoClient::~MosquittoClient() {
    *self_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MosquittoClient::Connect(const BrokerConnection& connection) {
    ids_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A request not yet picked up is replaced, so of two quick calls only the newer one
        // connects. The running session sees request_ set and ends by itself.
        request_ = std::make_pair(++generation_, connection);
        current_ = nullptr;
    }
    wake_.notify_all();
}

void MosquittoClient::Close() {
    ids_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        request_.reset();
        // With request_ emptied, this flag is what makes a running session leave its loop. A
        // Connect that follows before the thread looks is still served, because run() clears the
        // flag and then takes the request.
        closeRequested_ = true;
        current_ = nullptr;
    }
    wake_.notify_all();
}

bool MosquittoClient::Publish(long long id, const std::string& topic, const std::string& payload, int qos,
                              bool retain) {
    int mid = 0;
    {
        // The session's thread frees its client only under this lock, after clearing current_.
        std::lock_guard<std::mutex> lock(mutex_);
        // The network thread may set current_ just after a Connect or Close has cleared it. If
        // session 3 does so when generation_ is already 4, the comparison 3 != 4 keeps the message
        // out of the outdated connection.
        if (!current_ || currentGeneration_ != generation_) return false;
        const int rc = mosquitto_publish(current_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                         payload.data(), qos, retain);
        if (rc != MOSQ_ERR_SUCCESS) return false;
    }
    // Its confirmation is posted from the network thread, so it is handled after this returns.
    ids_[mid] = id;
    return true;
}

void MosquittoClient::report(unsigned generation, std::function<void(MosquittoClient&)> event) {
    std::weak_ptr<MosquittoClient*> self = self_;
    post_([self, generation, event = std::move(event)] {
        const auto alive = self.lock();
        if (!alive || !*alive) return;
        MosquittoClient& client = **alive;
        // Checked when the event runs, not when it is posted, so a Close made in between silences
        // it. The events passed to report() rely on this test and use events_ without one of their
        // own.
        if (client.generation_ != generation || !client.events_) return;
        event(client);
    });
}

void MosquittoClient::run() {
    for (;;) {
        Session session;
        session.owner = this;
        BrokerConnection connection;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || request_ || closeRequested_; });
            if (quit_) return;
            closeRequested_ = false;
            // A Close without a new request ends here: the session, if there was one, is already
            // over.
            if (!request_) continue;
            session.generation = request_->first;
            connection = std::move(request_->second);
            request_.reset();
        }
        runSession(session, connection);
    }
}

void MosquittoClient::runSession(Session& s, const BrokerConnection& c) {
    const unsigned generation = s.generation;
    auto failed = [this, generation](BrokerRefusal refusal, const std::string& why) {
        report(generation, [refusal, why](MosquittoClient& client) {
            client.events_->brokerConnectFailed(refusal, why);
        });
    };
    // The session is the object handed to the callbacks; it lives in run() and outlasts the
    // client, which is destroyed before this function returns. A null identifier, allowed with a
    // clean session, lets the library generate one.
    mosquitto* m = mosquitto_new(c.clientId.empty() ? nullptr : c.clientId.c_str(), true, &s);
    if (!m) {
        failed(BrokerRefusal::None, ErrorText(MOSQ_ERR_ERRNO));
        return;
    }
    s.client = m;
    // This thread runs the library's loop; a publish from the program's thread only queues.
    mosquitto_threaded_set(m, true);
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The callbacks run on this thread, inside mosquitto_loop: they note and post, nothing more.
    mosquitto_connect_callback_set(m, [](mosquitto*, void* object, int code) {
        Session& session = *static_cast<Session*>(object);
        session.answered = true;
        if (code == 0) {
            session.accepted = true;
            return;
        }
        const BrokerRefusal refusal = RefusalOf(code);
        const std::string why = mosquitto_connack_string(code);
        session.owner->report(session.generation, [refusal, why](MosquittoClient& client) {
            client.events_->brokerConnectFailed(refusal, why);
        });
    });
    mosquitto_publish_callback_set(m, [](mosquitto*, void* object, int mid) {
        Session& session = *static_cast<Session*>(object);
        session.owner->report(session.generation, [mid](MosquittoClient& client) {
            const auto it = client.ids_.find(mid);
            if (it == client.ids_.end()) return;
            const long long id = it->second;
            client.ids_.erase(it);
            client.events_->brokerDelivered(id);
        });
    });

    int rc = MOSQ_ERR_SUCCESS;
    // Will, login and TLS have to be set before connecting. Each step runs only if the ones before
    // it succeeded, so rc keeps the first error for the common exit below.
    if (!c.willTopic.empty())
        rc = mosquitto_will_set(m, c.willTopic.c_str(), static_cast<int>(c.willPayload.size()),
                                c.willPayload.data(), c.willQos, true);
    if (rc == MOSQ_ERR_SUCCESS && !c.user.empty())
        rc = mosquitto_username_pw_set(m, c.user.c_str(), c.password.empty() ? nullptr : c.password.c_str());
    if (rc == MOSQ_ERR_SUCCESS && c.tls) {
        // Without a CA file, the system's own store of authorities.
        if (c.caFile.empty()) mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        rc = mosquitto_tls_set(m, c.caFile.empty() ? nullptr : c.caFile.c_str(),
                               c.caFile.empty() ? "/etc/ssl/certs" : nullptr,
                               c.certFile.empty() ? nullptr : c.certFile.c_str(),
                               c.keyFile.empty() ? nullptr : c.keyFile.c_str(), nullptr);
        if (rc == MOSQ_ERR_INVAL) {
            mosquitto_destroy(m);
            failed(BrokerRefusal::None, "no se pueden leer los archivos de TLS");
            return;
        }
    }
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_connect_async(m, c.host.c_str(), c.port, c.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        // The text is fetched before mosquitto_destroy, which could change errno.
        const std::string why = ErrorText(rc);
        mosquitto_destroy(m);
        failed(BrokerRefusal::None, why);
        return;
    }

    bool announced = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (quit_ || closeRequested_ || request_) break;
        }
        // Wakes at least every 100 ms to look at the requests; a publish wakes it at once.
        rc = mosquitto_loop(m, 100, 1);
        // The connect callback sets accepted during the loop call above. current_ is filled before
        // the event is posted, so a handler of brokerConnected can publish at once.
        if (s.accepted && !announced) {
            announced = true;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                current_ = m;
                currentGeneration_ = generation;
            }
            report(generation, [](MosquittoClient& client) { client.events_->brokerConnected(); });
        }
        // A refusal ends the session even when the loop itself reports no error.
        if (rc != MOSQ_ERR_SUCCESS || (s.answered && !s.accepted)) break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // From here on Publish can no longer obtain m, so it may be destroyed after the lock is
        // released.
        if (current_ == m) current_ = nullptr;
    }
    // A session ended by a newer wish or by quitting has rc at success and reports nothing. An
    // error after a refusal is also left out, as the callback has already reported that attempt.
    if (rc != MOSQ_ERR_SUCCESS) {
        const std::string why = ErrorText(rc);
        if (s.accepted) {
            report(generation, [why](MosquittoClient& client) { client.events_->brokerConnectionLost(why); });
        } else if (!s.answered) {
            failed(BrokerRefusal::None, why);
        }
    }
    // Without a goodbye: the broker then publishes the last will.
    mosquitto_destroy(m);
}

}  // namespace visor
