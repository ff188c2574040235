// A real Mosquitto broker for a test, started by the test itself on 127.0.0.1 on a free port with
// a configuration file of its own in the test's folder (no system service), and a subscriber on
// it made with the broker's own client library, running its network on its own thread.
#pragma once

#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_child.h"

namespace visor::test {

// A TCP port nobody listens on now.
inline int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

inline bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class MosquittoBroker {
public:
    // `extraConfig`: the configuration's lines after the first listener's (TLS, passwords).
    MosquittoBroker(const std::string& directory, std::string extraConfig = "", int port = FreePort())
        : port_(port), config_(directory + "/mosquitto.conf") {
        std::ofstream conf(config_);
        // Run by root (as CI does), the broker would become the user "mosquitto", who cannot read
        // the test's own folder.
        conf << (::geteuid() == 0 ? "user root\n" : "") << "per_listener_settings false\n"
             << "persistence false\n"
             << "log_dest stderr\n"
             << "log_type error\n"
             << "listener " << port_ << " 127.0.0.1\n";
        if (extraConfig.empty()) extraConfig = "allow_anonymous true\n";
        conf << extraConfig;
    }
    ~MosquittoBroker() { Kill(); }

    int port() const { return port_; }
    std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

    // Starts it and waits until it takes connections; `waitPort`: the port to wait for.
    bool Start(int waitPort = 0) {
        // Found where Debian puts it, which an ordinary user's PATH lacks.
        broker_ = std::make_unique<TestChild>(MOSQUITTO_PATH, std::vector<std::string>{"-c", config_});
        const int port = waitPort ? waitPort : port_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (broker_->running() && std::chrono::steady_clock::now() < deadline) {
            if (Accepts(port)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // SIGKILL: gone at once, as a broker that crashed or a machine that went away.
    void Kill() {
        if (broker_) broker_->Kill();
    }

private:
    int port_;
    std::string config_;
    std::unique_ptr<TestChild> broker_;
};

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// Subscribes to `pattern` and keeps every message, in order of arrival.
class Subscriber {
public:
    Subscriber(int port, std::string pattern = "visor/#", std::function<void(mosquitto*)> configure = {})
        : pattern_(std::move(pattern)) {
        mosquitto_lib_init();
        client_ = mosquitto_new(nullptr, true, this);
        if (configure) configure(client_);
        mosquitto_connect_callback_set(client_, [](mosquitto* m, void* self, int rc) {
            if (rc == 0) mosquitto_subscribe(m, nullptr, static_cast<Subscriber*>(self)->pattern_.c_str(), 1);
        });
        mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard<std::mutex> lock(s->mutex_);
            s->subscribed_ = true;
        });
        mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* m) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard<std::mutex> lock(s->mutex_);
            s->messages_.push_back(
                {m->topic,
                 std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)),
                 m->retain});
        });
        mosquitto_connect(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
        for (int i = 0; i < 500 && !subscribed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Subscriber() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, true);
        mosquitto_destroy(client_);
    }
    bool subscribed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return subscribed_;
    }
    std::vector<ReceivedMessage> messages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    std::vector<ReceivedMessage> messagesOn(const std::string& topic) {
        std::vector<ReceivedMessage> found;
        for (auto& m : messages())
            if (m.topic == topic) found.push_back(m);
        return found;
    }

private:
    std::string pattern_;
    mosquitto* client_ = nullptr;
    std::mutex mutex_;
    bool subscribed_ = false;
    std::vector<ReceivedMessage> messages_;
};

// A client of the broker that sends messages (QoS 1), such as the requests to write.
class Sender {
public:
    explicit Sender(int port) {
        mosquitto_lib_init();
        client_ = mosquitto_new(nullptr, true, nullptr);
        mosquitto_connect(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
    }
    ~Sender() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, true);
        mosquitto_destroy(client_);
    }
    void send(const std::string& topic, const std::string& payload, bool retain = false) {
        mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                          1, retain);
    }

private:
    mosquitto* client_ = nullptr;
};

}  // namespace visor::test
