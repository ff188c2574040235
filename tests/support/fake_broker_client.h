// A broker client that records what it is asked and lets the test answer for the broker.
#pragma once

#include <string>
#include <vector>

#include "platform/broker_client.h"

namespace visor::test {

// A broker client that records what it is asked and lets the test answer for the broker.
struct FakeBrokerClient : BrokerClient {
    struct Sent {
        long long id;
        std::string topic;
        std::string payload;
        int qos;
        bool retain;
    };
    void setEvents(BrokerEvents* e) override { events = e; }
    void Connect(const BrokerConnection& c) override {
        connections.push_back(c);
        connected = false;
        handed.clear();
    }
    void Close() override {
        connected = false;
        ++closes;
    }
    bool Publish(std::vector<BrokerMessage> messages) override {
        if (!connected) return false;
        ++batches;
        for (auto& m : messages) {
            sent.push_back({m.id, m.topic, m.payload, m.qos, m.retain});
            handed.push_back(m.id);
        }
        return true;
    }
    void TakeDelivered() override {
        ++takes;
        if (held.empty()) return;
        const std::vector<long long> ids = std::move(held);
        held.clear();
        events->brokerDelivered(ids);
    }
    void DeliverPromptly(bool on) override { prompt = on; }
    // The broker's side.
    void accept() {
        connected = true;
        events->brokerConnected();
    }
    void refuse(BrokerRefusal refusal = BrokerRefusal::None) {
        events->brokerConnectFailed(refusal, "Connection refused");
    }
    void lose() {
        connected = false;
        handed.clear();
        events->brokerConnectionLost("connection lost");
    }
    // Confirms every message handed over so far, in one batch as the broker's answers come
    // (the confirmations may let more be handed over, confirmed in the next batch).
    void confirmAll() {
        while (!handed.empty()) {
            const std::vector<long long> ids = std::move(handed);
            handed.clear();
            events->brokerDelivered(ids);
        }
    }
    // Confirms every message handed over so far, the confirmations kept for TakeDelivered, as
    // the real client keeps them while it is not asked for them promptly.
    void confirmHeld() {
        held.insert(held.end(), handed.begin(), handed.end());
        handed.clear();
    }
    // A message of the broker on a subscription.
    void deliver(const std::string& topic, const std::string& payload, int mid = 0, bool retain = false) {
        events->brokerMessageArrived({topic, payload, 1, retain, mid});
    }
    std::vector<std::string> payloadsOf(const std::string& topic) const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.topic == topic) out.push_back(s.payload);
        return out;
    }

    BrokerEvents* events = nullptr;
    std::vector<BrokerConnection> connections;
    std::vector<Sent> sent;
    std::vector<long long> handed;
    bool connected = false;
    int closes = 0;
    int batches = 0;              // calls of Publish that took messages
    std::vector<long long> held;  // confirmed, waiting for TakeDelivered
    int takes = 0;                // calls of TakeDelivered
    bool prompt = false;          // confirmations asked for as events, at once
};

}  // namespace visor::test
