// Writes from the broker: a message on visor/<station>/equ/<NAME>/set writes that EQU name, when
// the publishing's settings list it as writable (publish/writable_names.h), and nothing else. The
// request is checked where it comes (the name listed and found once in the EQU table, the value a
// whole number in its range, the port open, the loop reading, no panel holding an edit of that
// block) and then waits for slot 9 of the acquisition loop, which reads the block, changes only
// that byte or word (in the word region only the 14 bits of the word), writes the block and reads
// the value back. A request refused is never on the
// line. Each request gets one answer on .../set/result (JSON, the reason in Spanish) and one line
// of the error log. An empty message (the clearing of a retained one) is no request. A retained request is a
// leftover on the broker and is not acted on; the same request delivered again (its "id", or the broker's
// message id) within REPEAT_WINDOW_MS is written once; a name takes one request a second.
//   request:  42   or   {"value":42,"id":"a7"}
//   answer:   {"result":"written","value":42,"readBack":42,"controller":1,"address":37,"id":"a7"}
//             {"result":"refused","reason":"..."}   {"result":"failed","reason":"..."}
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "forms/signal.h"
#include "link/acquisition.h"
#include "link/comm_error_log.h"
#include "link/frame_link.h"
#include "link/slot_task.h"
#include "platform/event_loop.h"
#include "publish/publisher.h"
#include "shared/app_settings.h"
#include "shared/equ_names.h"

namespace visor {

constexpr int SLOT_BROKER_WRITE = 9;
// A name takes at most one request in this time; the next ones are refused.
constexpr long long WRITE_REQUEST_INTERVAL_MS = 1000;
// A request delivered again within this time is the same request.
constexpr long long REPEAT_WINDOW_MS = 60000;
// Requests waiting for the slot, at most.
constexpr std::size_t WAITING_WRITES_LIMIT = 16;
// A request's payload, at most.
constexpr std::size_t WRITE_REQUEST_LONGEST = 256;

// What one request came to, as it was answered: for the recording (program/program_sinks.h).
struct BrokerWriteAnswer {
    long long wallClockMs = 0;
    std::string name;                // the name, or the topic's level when it names none the settings allow
    int controller = -1;             // where it was to be written, once its name was found
    int address = -1;                // of its (first) byte, once found in the EQU table
    int word = -1;                   // the word number of a word of the word region
    std::optional<long long> value;  // the value asked for, when it was a number
    std::string result;              // "written", "refused" or "failed"
    std::optional<long long> readBack;
    std::string reason;  // why it was refused or failed, in Spanish
    std::string id;      // the sender's own
};

class BrokerWrites : public SlotTask {
public:
    // Takes the publisher's requests and installs itself in slot 9 of the loop, for its lifetime.
    BrokerWrites(Publisher& publisher, Acquisition& acquisition, FrameLink& link, const AppSettings& settings,
                 const EquNames& names, EventLoop& events, CommErrorLog& errorLog);
    ~BrokerWrites() override;
    BrokerWrites(const BrokerWrites&) = delete;
    BrokerWrites& operator=(const BrokerWrites&) = delete;

    // A message on a subscription of the publisher.
    void Request(const BrokerIncoming& message);

    bool hasWork() const override { return !waiting_.empty(); }
    void serve(ExchangeServices& exchange) override;

    // The publishing's settings list names the broker may write.
    bool allowed() const { return !publisher_.options().writable.empty(); }
    long long written() const { return written_; }
    long long refused() const { return refused_; }  // refused or failed on the line
    std::size_t waiting() const { return waiting_.size(); }

    // A request was answered (the counts changed), with what it came to.
    Signal<const BrokerWriteAnswer&> answered;

private:
    struct Write {
        std::string resultTopic;
        std::string name;
        std::string id;
        int controller = -1;  // -1 until the name is found among the writable ones
        int address = -1;     // of the (first) byte; -1 until found in the EQU table
        int word = -1;        // the word number of a word of the word region
        WritableType type = WritableType::Byte;
        bool isSigned = false;
        long long value = 0;
        bool valueKnown = false;  // the request held a whole number
    };
    // Why the write cannot go on the line now; empty when it can.
    std::string refusalNow(int controller, int block) const;
    // Answers `w` on its result topic with `json`, logs `logLine` and tells what it came to.
    void answer(const Write& w, const std::string& json, const std::string& logLine, const char* result,
                const std::string& reason, std::optional<long long> readBack);
    void refuse(const Write& w, const std::string& why, const char* result = "refused");
    void pruneRepeats(long long now);

    Publisher& publisher_;
    Acquisition& acquisition_;
    FrameLink& link_;
    const AppSettings& settings_;
    const EquNames& names_;
    EventLoop& events_;
    CommErrorLog& errorLog_;
    Connection stopped_;
    std::deque<Write> waiting_;
    std::map<std::string, long long> lastRequestMs_;  // by name
    std::map<std::string, long long> seen_;           // a request's key -> when it came
    long long written_ = 0;
    long long refused_ = 0;
};

}  // namespace visor
