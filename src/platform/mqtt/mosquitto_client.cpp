#include "platform/mqtt/mosquitto_client.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/mqtt/tls_diagnosis.h"
#include "platform/system_text.h"

namespace visor {

namespace {

// The broker's answer to a connection request: 4/5 in MQTT 3.1.1, 134/135 in MQTT 5.
BrokerRefusal RefusalOf(int code) {
    if (code == 4 || code == 5 || code == 134 || code == 135) return BrokerRefusal::Credentials;
    return BrokerRefusal::Other;
}

std::string ErrorText(int rc, int error) {
    if (rc == MOSQ_ERR_ERRNO) {
        const std::string text = SystemErrorText(error);
        return text == SystemErrorText(-1) ? text + " " + std::to_string(error) : text;
    }
    // The library's texts are English; the ones a connection meets, in the program's words.
    switch (rc) {
        case MOSQ_ERR_NOMEM:
            return "sin memoria";
        case MOSQ_ERR_PROTOCOL:
        case MOSQ_ERR_MALFORMED_PACKET:
            return "el broker no respondió como un broker MQTT";
        case MOSQ_ERR_NO_CONN:
            return "sin conexión";
        case MOSQ_ERR_CONN_REFUSED:
            return "el broker rechazó la conexión";
        case MOSQ_ERR_CONN_LOST:
            return "se cortó la conexión";
        case MOSQ_ERR_TLS:
            return "error de TLS";
        case MOSQ_ERR_TLS_HANDSHAKE:
            return "falló la negociación TLS";
        case MOSQ_ERR_EAI:
        case MOSQ_ERR_LOOKUP:
            return "no se encuentra la dirección del broker";
        case MOSQ_ERR_KEEPALIVE:
            return "el broker dejó de responder";
        case MOSQ_ERR_PAYLOAD_SIZE:
        case MOSQ_ERR_OVERSIZE_PACKET:
            return "mensaje demasiado grande";
        default:
            return mosquitto_strerror(rc);
    }
}

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Wakes the network thread from its poll: a pipe it watches beside the broker's socket.
class Wakeup {
public:
    Wakeup() {
        if (pipe(fds_) != 0) return;
        for (int fd : fds_) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    ~Wakeup() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    void signal() {
        const char byte = 0;
        [[maybe_unused]] const auto written = write(fds_[1], &byte, 1);
    }
    void drain() {
        char bytes[16];
        while (read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }
    int fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

// What the library's callbacks note, on the network thread, for the session's loop.
struct SessionNotes {
    bool accepted = false;  // the broker accepted the connection
    bool answered = false;  // the broker answered the request (accepted or refused)
    int refusal = 0;
    std::vector<int> confirmed;  // the library's ids of the messages the broker has
    std::vector<BrokerIncoming> incoming;
};

// Holds the socket's segments back while a batch is written, so that the batch goes out as few
// full segments, not one small one a message (each costs the kernel, both ends, a wake-up of the
// broker); where the system has no such option the messages go out one by one.
void HoldSegments([[maybe_unused]] mosquitto* m, [[maybe_unused]] bool hold) {
#ifdef TCP_CORK
    const int on = hold ? 1 : 0;
    setsockopt(mosquitto_socket(m), IPPROTO_TCP, TCP_CORK, &on, sizeof on);
#endif
}

// Wakes the poll on the socket once `bytes` are in (at least one); `set` is what was set last.
void AwaitBytes(mosquitto* m, std::size_t bytes, int& set) {
    const int wanted = static_cast<int>(std::max<std::size_t>(bytes, 1));
    if (wanted == set) return;
    set = wanted;
    setsockopt(mosquitto_socket(m), SOL_SOCKET, SO_RCVLOWAT, &wanted, sizeof wanted);
}
constexpr std::size_t PUBACK_BYTES = 4;
constexpr std::size_t MOST_AWAITED = 128;  // well within the socket's buffer

// The broker's packets that are in, as the library reads them. It stops after the first one
// when errno still says EAGAIN from an earlier call (its write to its own wake-up, which nobody
// reads here, fails so once its buffer is full), which would leave the rest for later wake-ups.
int ReadPackets(mosquitto* m) {
    errno = 0;
    return mosquitto_loop_read(m, 1);
}

// The socket is looked at at least this often, for the keep-alive.
constexpr int LOOP_TIMEOUT_MS = 1000;
// Confirmations wait this long at most for the program's thread to take them with its next
// messages; then the network thread posts them itself.
constexpr auto HOLD_CONFIRMATIONS = std::chrono::seconds(1);
// A client that ends waits this long for a connection attempt in progress, then leaves it behind.
constexpr auto THREAD_END_WAIT = std::chrono::seconds(2);

}  // namespace

struct MosquittoClient::Shared : std::enable_shared_from_this<Shared> {
    explicit Shared(Post p) : post(std::move(p)) {}

    // Under `mutex`: wakes the thread, once for whatever was asked since it last looked.
    void signal() {
        if (wakePending) return;
        wakePending = true;
        wake.signal();
    }
    // Under `mutex`, by the thread: it looks at what was asked.
    void takeWake() {
        if (!wakePending) return;
        wakePending = false;
        wake.drain();
    }
    // From the network thread: runs `event` on the program's thread, unless the client is gone
    // or a newer Connect or Close came since, and only while someone listens.
    void report(unsigned generation, std::function<void(MosquittoClient&)> event) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (quit) return;
        }
        std::weak_ptr<Shared> weak = shared_from_this();
        post([weak, generation, event = std::move(event)] {
            const auto shared = weak.lock();
            if (!shared || !shared->owner) return;
            MosquittoClient& client = *shared->owner;
            if (client.generation_ != generation || !client.events_) return;
            event(client);
        });
    }

    // Under `mutex`: `delivered` waits for the program's thread to take it, unless it wants them
    // promptly; false when it must be posted instead.
    bool hold(unsigned generation, std::vector<long long>& delivered) {
        if (prompt || latestGeneration != generation) return false;
        if (held.empty()) heldSince = std::chrono::steady_clock::now();
        held.insert(held.end(), delivered.begin(), delivered.end());
        return true;
    }
    // From the network thread: posts the held confirmations once they have waited long enough,
    // or at once with `now`; gives the time left until they must go (or -1: none held).
    int postHeld(unsigned generation, bool now);

    // One connection, from the attempt to its end (network thread).
    void runSession(unsigned generation, const BrokerConnection& connection);
    // The network thread: one session per Connect, waiting on the wake-up between them.
    static void runNetwork(const std::shared_ptr<Shared>& s);

    const Post post;
    MosquittoClient* owner = nullptr;  // program's thread only; null once the client is gone
    Wakeup wake;
    // Under mutex.
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;  // the thread has returned
    bool quit = false;
    bool wakePending = false;
    unsigned latestGeneration = 0;     // of the newest Connect or Close
    unsigned connectedGeneration = 0;  // the connected session's, which takes messages; 0: none
    std::optional<std::pair<unsigned, BrokerConnection>> request;
    std::vector<BrokerMessage> outbox;  // handed over, for the thread to publish
    // The ids of the messages the broker has, of the connected session, for the program's thread.
    std::vector<long long> held;
    std::chrono::steady_clock::time_point heldSince;  // of the oldest held
    bool prompt = false;                              // post confirmations at once
};

int MosquittoClient::Shared::postHeld(unsigned generation, bool now) {
    std::vector<long long> delivered;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (held.empty()) return -1;
        const auto waited = std::chrono::steady_clock::now() - heldSince;
        if (!now && !prompt && waited < HOLD_CONFIRMATIONS)
            return static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(HOLD_CONFIRMATIONS - waited).count());
        delivered.swap(held);
    }
    report(generation, [delivered = std::move(delivered)](MosquittoClient& client) {
        client.events_->brokerDelivered(delivered);
    });
    return -1;
}

void MosquittoClient::Shared::runSession(unsigned generation, const BrokerConnection& c) {
    Shared& s = *this;
    auto failed = [&s, generation](BrokerRefusal refusal, const std::string& why) {
        s.report(generation, [refusal, why](MosquittoClient& client) {
            client.events_->brokerConnectFailed(refusal, why);
        });
    };
    SessionNotes notes;
    mosquitto* m = mosquitto_new(c.clientId.empty() ? nullptr : c.clientId.c_str(), true, &notes);
    if (!m) {
        failed(BrokerRefusal::None, ErrorText(MOSQ_ERR_ERRNO, errno));
        return;
    }
    // Only this thread uses the library's client: a publish writes to the socket at once.
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The publisher bounds what it hands over unconfirmed (two readings' worth, as the
    // confirmations are read when the next reading comes); the library sends it all at once.
    mosquitto_int_option(m, MOSQ_OPT_SEND_MAXIMUM, 0);
    // The callbacks run on this thread, inside the library's reads and writes: they only note.
    mosquitto_connect_callback_set(m, [](mosquitto*, void* object, int code) {
        SessionNotes& n = *static_cast<SessionNotes*>(object);
        n.answered = true;
        n.accepted = code == 0;
        n.refusal = code;
    });
    mosquitto_publish_callback_set(m, [](mosquitto*, void* object, int mid) {
        static_cast<SessionNotes*>(object)->confirmed.push_back(mid);
    });
    mosquitto_message_callback_set(m, [](mosquitto*, void* object, const mosquitto_message* message) {
        BrokerIncoming in;
        in.topic = message->topic ? message->topic : "";
        if (message->payload && message->payloadlen > 0)
            in.payload.assign(static_cast<const char*>(message->payload),
                              static_cast<std::size_t>(message->payloadlen));
        in.qos = message->qos;
        in.retain = message->retain;
        in.mid = message->mid;
        static_cast<SessionNotes*>(object)->incoming.push_back(std::move(in));
    });

    int rc = MOSQ_ERR_SUCCESS;
    if (!c.willTopic.empty())
        rc = mosquitto_will_set(m, c.willTopic.c_str(), static_cast<int>(c.willPayload.size()),
                                c.willPayload.data(), c.willQos, true);
    if (rc == MOSQ_ERR_SUCCESS && !c.user.empty())
        rc = mosquitto_username_pw_set(m, c.user.c_str(), c.password.empty() ? nullptr : c.password.c_str());
    // Lives longer than the library's client, whose certificate check calls it.
    std::unique_ptr<TlsDiagnosis> tls;
    auto explained = [&tls, &notes](int code, int error) {
        const std::string text = ErrorText(code, error);
        return tls ? tls->explain(code, error, text, !notes.answered) : text;
    };
    if (rc == MOSQ_ERR_SUCCESS && c.tls) {
        tls = std::make_unique<TlsDiagnosis>(c.host, c.caFile, c.certFile, c.keyFile);
        if (!tls->attach(m)) tls.reset();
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
    // The library's contract: mosquitto_connect goes with a loop run by the caller (mosquitto_loop,
    // or its parts around the caller's own poll, as here); mosquitto_connect_async goes with the
    // library's own thread (mosquitto_loop_start), which nothing of ours could wake.
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_connect(m, c.host.c_str(), c.port, c.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        const std::string why = explained(rc, errno);
        mosquitto_destroy(m);
        failed(BrokerRefusal::None, why);
        return;
    }

    std::map<int, long long> ids;  // the library's message id -> ours
    // The confirmations noted so far, as one event.
    auto tellDelivered = [&] {
        std::vector<long long> delivered;
        for (const int mid : notes.confirmed) {
            const auto it = ids.find(mid);
            if (it == ids.end()) continue;
            delivered.push_back(it->second);
            ids.erase(it);
        }
        notes.confirmed.clear();
        for (BrokerIncoming& in : notes.incoming)
            s.report(generation, [in = std::move(in)](MosquittoClient& client) {
                client.events_->brokerMessageArrived(in);
            });
        notes.incoming.clear();
        if (delivered.empty()) return;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.hold(generation, delivered)) return;
        }
        s.report(generation, [delivered = std::move(delivered)](MosquittoClient& client) {
            client.events_->brokerDelivered(delivered);
        });
    };

    bool announced = false;
    int awaited = 1;  // the socket's own low-water mark
    int error = 0;
    std::vector<BrokerMessage> batch;
    for (;;) {
        bool promptly = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.takeWake();
            if (s.quit || s.latestGeneration != generation) break;
            batch.swap(s.outbox);
            promptly = s.prompt;
        }
        const bool corked = batch.size() > 1;
        if (corked) HoldSegments(m, true);
        for (const BrokerMessage& message : batch) {
            int mid = 0;
            rc = mosquitto_publish(m, &mid, message.topic.c_str(), static_cast<int>(message.payload.size()),
                                   message.payload.data(), message.qos, message.retain);
            if (rc != MOSQ_ERR_SUCCESS) break;
            ids[mid] = message.id;
        }
        if (corked) HoldSegments(m, false);
        batch.clear();
        if (rc != MOSQ_ERR_SUCCESS) {
            error = errno;
            break;
        }
        tellDelivered();  // QoS 0: confirmed as written

        // The broker confirms each message with 4 bytes, sent one by one. Asked for them promptly,
        // the thread wakes when all of them are in, not for each (for one it would only cost the
        // setting and its undoing). Otherwise they need not wake it at all: it reads them when
        // it wakes for the next batch, or at the timeout, and wakes at once only for a byte more
        // than they make (a message on a subscription, the keep-alive's answer, the end).
        const std::size_t confirmations = PUBACK_BYTES * std::min(ids.size(), MOST_AWAITED);
        AwaitBytes(m, promptly ? (ids.size() > 1 ? confirmations : 1) : confirmations + 1, awaited);
        pollfd fds[2] = {
            {mosquitto_socket(m), static_cast<short>(POLLIN | (mosquitto_want_write(m) ? POLLOUT : 0)), 0},
            {s.wake.fd(), POLLIN, 0}};
        const int heldMs = s.postHeld(generation, false);
        const int ready = poll(fds, 2, heldMs >= 0 ? std::min(heldMs, LOOP_TIMEOUT_MS) : LOOP_TIMEOUT_MS);
        if (ready < 0 && errno != EINTR) {
            rc = MOSQ_ERR_ERRNO;
            error = errno;
            break;
        }
        // Confirmations below the low-water mark do not show in the poll: read whenever some are awaited.
        if (ready == 0 || !ids.empty() || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            rc = ReadPackets(m);
        if (rc == MOSQ_ERR_SUCCESS && ready > 0 && (fds[0].revents & POLLOUT))
            rc = mosquitto_loop_write(m, 1);
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(m);  // the keep-alive
        if (rc != MOSQ_ERR_SUCCESS) {
            error = errno;
            break;
        }
        if (notes.answered && !notes.accepted) break;
        if (notes.accepted && !announced) {
            announced = true;
            for (const std::string& filter : c.subscriptions)
                if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_subscribe(m, nullptr, filter.c_str(), 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                error = errno;
                break;
            }
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                if (s.latestGeneration == generation) s.connectedGeneration = generation;
            }
            s.report(generation, [](MosquittoClient& client) { client.events_->brokerConnected(); });
        }
        tellDelivered();
        // Read late, at the timeout: no next batch is coming to take them soon.
        if (ready == 0) s.postHeld(generation, true);
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.connectedGeneration == generation) s.connectedGeneration = 0;
    }
    tellDelivered();
    s.postHeld(generation, true);  // before the end is told, so that they count as delivered
    if (notes.answered && !notes.accepted) {
        const BrokerRefusal refusal = RefusalOf(notes.refusal);
        failed(refusal, mosquitto_connack_string(notes.refusal));
    } else if (rc != MOSQ_ERR_SUCCESS) {
        const std::string why = explained(rc, error);
        if (notes.accepted) {
            s.report(generation,
                     [why](MosquittoClient& client) { client.events_->brokerConnectionLost(why); });
        } else {
            failed(BrokerRefusal::None, why);
        }
    }
    // Without a goodbye: the broker then publishes the last will.
    mosquitto_destroy(m);
}

void MosquittoClient::Shared::runNetwork(const std::shared_ptr<Shared>& s) {
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        s->takeWake();
        if (s->quit) break;
        if (s->request && s->request->first == s->latestGeneration) {
            const unsigned generation = s->request->first;
            const BrokerConnection connection = std::move(s->request->second);
            s->request.reset();
            lock.unlock();
            s->runSession(generation, connection);
            lock.lock();
            continue;
        }
        lock.unlock();
        pollfd wake{s->wake.fd(), POLLIN, 0};
        poll(&wake, 1, -1);
        lock.lock();
    }
    s->finished = true;
    s->ended.notify_all();
}

MosquittoClient::MosquittoClient(Post post) : shared_(std::make_shared<Shared>(std::move(post))) {
    InitLibraryOnce();
    shared_->owner = this;
    thread_ = std::thread([shared = shared_] { Shared::runNetwork(shared); });
}

MosquittoClient::~MosquittoClient() {
    shared_->owner = nullptr;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->quit = true;
    shared_->signal();
    // The system may take minutes to give up on a host that does not answer; the thread holds
    // what it uses, so the program does not wait for it.
    const bool ended = shared_->ended.wait_for(lock, THREAD_END_WAIT, [this] { return shared_->finished; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

void MosquittoClient::Connect(const BrokerConnection& connection) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->request = std::make_pair(++generation_, connection);
    shared_->latestGeneration = generation_;
    shared_->connectedGeneration = 0;
    shared_->outbox.clear();
    shared_->held.clear();
    shared_->signal();
}

void MosquittoClient::Close() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->latestGeneration = ++generation_;
    shared_->request.reset();
    shared_->connectedGeneration = 0;
    shared_->outbox.clear();
    shared_->held.clear();
    shared_->signal();
}

bool MosquittoClient::Publish(std::vector<BrokerMessage> messages) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->connectedGeneration == 0 || shared_->connectedGeneration != generation_) return false;
    if (messages.empty()) return true;
    if (shared_->outbox.empty())
        shared_->outbox = std::move(messages);
    else
        shared_->outbox.insert(shared_->outbox.end(), std::make_move_iterator(messages.begin()),
                               std::make_move_iterator(messages.end()));
    // One wake-up for the whole batch; none while the thread has not yet taken the last one.
    shared_->signal();
    return true;
}

}  // namespace visor

namespace visor {

void MosquittoClient::TakeDelivered() {
    std::vector<long long> delivered;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->connectedGeneration == generation_) delivered.swap(shared_->held);
    }
    if (!delivered.empty() && events_) events_->brokerDelivered(delivered);
}

void MosquittoClient::DeliverPromptly(bool on) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (on == shared_->prompt) return;
    shared_->prompt = on;
    // Confirmations already in, unread below the low-water mark, are read and posted now.
    if (on) shared_->signal();
}

}  // namespace visor
