// The typed signal: order of calls, connections that end with their owner, changes of the
// connections made by the functions themselves while the signal calls them, a signal destroyed by
// one of its functions, and the debug check of the thread that calls it.
#include "forms/signal.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace visor {
namespace {

TEST(SignalTest, CallsTheFunctionsInTheOrderTheyConnectedWithTheArguments) {
    Signal<int, const std::string&> signal;
    std::vector<std::string> calls;
    Connection a =
        signal.connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    Connection b =
        signal.connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    signal(1, "x");
    signal(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}));
}

TEST(SignalTest, AConnectionEndsWithItsOwnerAndFollowsAMove) {
    Signal<> signal;
    int calls = 0;
    EXPECT_TRUE(signal.empty());
    {
        Connection c = signal.connect([&] { ++calls; });
        EXPECT_FALSE(signal.empty());
        signal();
        // A member moved into its subscriber keeps the connection; the moved-from one is empty.
        Connection held = std::move(c);
        EXPECT_FALSE(c.connected());
        EXPECT_TRUE(held.connected());
        signal();
        c.disconnect();  // ending the empty one ends nothing
        signal();
    }
    signal();
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(signal.empty());

    // Assigning over a connection ends the one it held.
    int first = 0, second = 0;
    Connection c = signal.connect([&] { ++first; });
    c = signal.connect([&] { ++second; });
    signal();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(SignalTest, AConnectionOutlivingItsSignalDoesNothing) {
    Connection c;
    {
        Signal<int> signal;
        c = signal.connect([](int) {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
    c.disconnect();
}

// Three functions a, b, c connected in that order; during the first call of the signal, the one
// named `actor` disconnects `target` (possibly itself). Which functions run in that call and in
// the next one.
struct DisconnectCase {
    int actor;
    int target;
    std::string firstCall;
    std::string secondCall;
};

TEST(SignalTest, AFunctionMayDisconnectItselfOrAnotherDuringACall) {
    const DisconnectCase cases[] = {
        {0, 0, "abc", "bc"},  // itself, first
        {1, 1, "abc", "ac"},  // itself, in the middle
        {2, 2, "abc", "ab"},  // itself, last
        {0, 1, "ac", "ac"},   // one not yet called is not called any more
        {0, 2, "ab", "ab"},   // the last one, not yet called
        {2, 0, "abc", "bc"},  // one already called
        {1, 0, "abc", "bc"},  // the one just before
    };
    for (const auto& k : cases) {
        Signal<> signal;
        std::string calls;
        std::array<Connection, 3> connections;
        bool first = true;
        for (int i = 0; i < 3; ++i)
            connections[i] = signal.connect([&, i] {
                calls += static_cast<char>('a' + i);
                if (first && i == k.actor) connections[k.target].disconnect();
            });
        signal();
        first = false;
        EXPECT_EQ(calls, k.firstCall) << "actor " << k.actor << " target " << k.target;
        calls.clear();
        signal();
        EXPECT_EQ(calls, k.secondCall) << "actor " << k.actor << " target " << k.target;
    }
}

TEST(SignalTest, AFunctionDisconnectingItselfKeepsWhatItCapturedUntilItReturns) {
    Signal<> signal;
    std::optional<Connection> connection;
    std::string seen;
    auto text = std::make_shared<std::string>("still here");
    connection = signal.connect([&, text] {
        connection.reset();  // the connection, and with it this function, ends
        seen = *text;        // its captures are still alive while it runs
    });
    text.reset();
    signal();
    EXPECT_EQ(seen, "still here");
    EXPECT_TRUE(signal.empty());
}

TEST(SignalTest, AFunctionConnectedDuringACallIsCalledFromTheNextCallOn) {
    Signal<> signal;
    std::string calls;
    std::vector<Connection> added;
    Connection a = signal.connect([&] {
        calls += 'a';
        // Enough new connections to make the list grow while it is being walked.
        if (added.size() < 20) added.push_back(signal.connect([&] { calls += 'n'; }));
    });
    signal();
    EXPECT_EQ(calls, "a");
    calls.clear();
    signal();
    EXPECT_EQ(calls, "an");
}

TEST(SignalTest, ACallInsideACallSeesTheSameConnections) {
    Signal<int> signal;
    std::string calls;
    Connection b;
    Connection a = signal.connect([&](int depth) {
        calls += 'a' + std::to_string(depth);
        if (depth == 0) {
            signal(1);       // the inner call runs b too
            b.disconnect();  // ended during the outer call, after the inner one
        }
    });
    b = signal.connect([&](int depth) { calls += 'b' + std::to_string(depth); });
    signal(0);
    EXPECT_EQ(calls, "a0a1b1");
    calls.clear();
    signal(0);
    EXPECT_EQ(calls, "a0a1");
}

TEST(SignalTest, EndingEveryConnectionDuringACallLeavesItEmpty) {
    Signal<> signal;
    std::vector<Connection> connections(3);
    int calls = 0;
    for (auto& c : connections)
        c = signal.connect([&] {
            ++calls;
            for (auto& other : connections) other.disconnect();
        });
    signal();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(signal.empty());
    signal();
    EXPECT_EQ(calls, 1);
    // And it takes new connections afterwards.
    Connection again = signal.connect([&] { calls += 10; });
    signal();
    EXPECT_EQ(calls, 11);
}

TEST(SignalTest, AFunctionThatThrowsEndsTheCallAndLeavesTheSignalWorking) {
    Signal<bool> signal;
    std::string calls;
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> captured = token;
    Connection b;
    Connection a = signal.connect([&, token](bool raise) {
        calls += 'a';
        if (!raise) return;
        b.disconnect();
        throw std::runtime_error("failed");
    });
    token.reset();
    b = signal.connect([&](bool) { calls += 'b'; });
    EXPECT_THROW(signal(true), std::runtime_error);
    EXPECT_EQ(calls, "a");
    // The call that threw is over: a function disconnected now is released at once.
    a.disconnect();
    EXPECT_TRUE(captured.expired());
    EXPECT_TRUE(signal.empty());
    Connection c = signal.connect([&](bool) { calls += 'c'; });
    signal(false);
    EXPECT_EQ(calls, "ac");
}

// The owner of a signal may end during one of its announcements: a window closed by a function
// the close signal called, a subscriber that owns the announcer. The call in progress must not
// touch the ended signal, and calls no function after the one that ended it.
TEST(SignalTest, AFunctionMayDestroyTheSignalThatCallsIt) {
    auto signal = std::make_unique<Signal<int>>();
    std::string calls;
    Connection before = signal->connect([&](int n) { calls += 'a' + std::to_string(n); });
    Connection ending = signal->connect([&](int n) {
        calls += 'b' + std::to_string(n);
        signal.reset();
        calls += "-";  // still running, its captures alive
    });
    Connection after = signal->connect([&](int n) { calls += 'c' + std::to_string(n); });
    (*signal)(1);
    EXPECT_EQ(calls, "a1b1-");
    EXPECT_FALSE(before.connected());
    EXPECT_FALSE(ending.connected());
    EXPECT_FALSE(after.connected());
    ending.disconnect();  // nothing left to end
}

// The same inside a call inside a call: the outer call stops too.
TEST(SignalTest, AFunctionMayDestroyTheSignalDuringANestedCall) {
    auto signal = std::make_unique<Signal<int>>();
    std::string calls;
    Connection a = signal->connect([&](int depth) {
        calls += 'a' + std::to_string(depth);
        if (depth == 0)
            (*signal)(1);
        else
            signal.reset();
    });
    Connection b = signal->connect([&](int depth) { calls += 'b' + std::to_string(depth); });
    (*signal)(0);
    EXPECT_EQ(calls, "a0a1");
}

#if !defined(NDEBUG) && GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// News from another thread must reach the interface thread as an event: a debug build stops at
// a signal called directly from the thread of the broker client or of a file's sync.
TEST(SignalDeathTest, ADebugBuildStopsAtACallFromAnotherThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Signal<> signal;
    int calls = 0;
    Connection c = signal.connect([&] { ++calls; });
    signal();  // the thread that made it
    EXPECT_EQ(calls, 1);
    EXPECT_DEATH(std::thread([&] { signal(); }).join(), "called on the thread that made it");
}
#endif

}  // namespace
}  // namespace visor
