// A typed signal: the object that announces an event owns a Signal<Args...>, whoever cares
// connects a function to it and keeps the returned Connection as a member, so the connection ends
// with its owner. Calling the signal calls the connected functions in the order they connected.
//
// It is made for the program's single interface thread and for the exchange path, which announces
// several times per exchange: a call walks a vector and allocates nothing. A function connected
// during a call is called from the next call on; a function disconnected during a call (itself or
// another) is not called again, not even later in the same call. The signal may end before its
// connections; they then do nothing. A function may destroy the signal that calls it (its owner
// closes): the call holds the list of functions until it returns, and calls none after that one.
// A debug build checks that a signal is called on the thread that made it: news from another
// thread reaches the interface thread as an event, never as a direct call.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace visor {

namespace signal_detail {

// What a Connection needs of its signal, whatever the signal's arguments.
class Slots {
public:
    virtual ~Slots() = default;
    virtual void disconnect(std::uint64_t id) = 0;
};

}  // namespace signal_detail

// Ends its connection when destroyed or reset. Movable, so a subscriber holds it as a member.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<signal_detail::Slots> list, std::uint64_t id)
        : slots_(std::move(list)), id_(id) {}
    Connection(Connection&& other) noexcept : slots_(std::move(other.slots_)), id_(other.id_) {
        other.slots_.reset();
    }
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            slots_ = std::move(other.slots_);
            id_ = other.id_;
            other.slots_.reset();
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto list = slots_.lock()) list->disconnect(id_);
        slots_.reset();
    }
    // Still connected to a signal that still exists.
    bool connected() const { return !slots_.expired(); }

private:
    std::weak_ptr<signal_detail::Slots> slots_;
    std::uint64_t id_ = 0;
};

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() : slots_(std::make_shared<List>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // A call that is running stops after the function that ended the signal returns.
    ~Signal() { slots_->disconnectAll(); }

    // Connects `slot`; it stays connected while the returned Connection lives.
    [[nodiscard]] Connection connect(Slot slot) { return Connection(slots_, slots_->add(std::move(slot))); }

    // Calls every connected function with `args`.
    // A function that throws ends the call there; the exception goes to the caller.
    void operator()(Args... args) const {
        assert(std::this_thread::get_id() == madeOn_ && "a signal is called on the thread that made it");
        // Held for the call: a function may destroy the signal, and with it this member.
        const Calling calling(slots_);
        List& list = *calling.list;
        // Entries are not moved while a call runs (removal waits for its end, growth moves only
        // the pointers), and the count taken here leaves out those connected meanwhile.
        const std::size_t n = list.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry& entry = *list.entries[i];
            if (entry.connected) entry.slot(args...);
        }
    }

    // No function is connected: the announcer may skip preparing what it would pass.
    bool empty() const { return slots_->live == 0; }

private:
    struct Entry {
        std::uint64_t id;
        Slot slot;
        bool connected = true;
    };

    struct List final : signal_detail::Slots {
        std::uint64_t add(Slot slot) {
            entries.push_back(std::make_unique<Entry>(Entry{++lastId, std::move(slot)}));
            ++live;
            return lastId;
        }
        // During a call the function may be the one running: it is only marked, and released
        // when the outermost call ends.
        void disconnect(std::uint64_t id) override {
            for (auto& entry : entries)
                if (entry->id == id && entry->connected) {
                    entry->connected = false;
                    --live;
                    removed = true;
                    if (depth == 0) compact();
                    return;
                }
        }
        void disconnectAll() {
            for (auto& entry : entries) entry->connected = false;
            live = 0;
            removed = true;
            if (depth == 0) compact();
        }
        void compact() {
            std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->connected; });
            removed = false;
        }

        std::vector<std::unique_ptr<Entry>> entries;
        std::uint64_t lastId = 0;
        std::size_t live = 0;
        int depth = 0;  // nested calls running
        bool removed = false;
    };

    // Counts a call while it runs, also when a function throws, and tidies up after the last.
    struct Calling {
        explicit Calling(std::shared_ptr<List> l) : list(std::move(l)) { ++list->depth; }
        ~Calling() {
            if (--list->depth == 0 && list->removed) list->compact();
        }
        Calling(const Calling&) = delete;
        Calling& operator=(const Calling&) = delete;
        const std::shared_ptr<List> list;
    };

    std::shared_ptr<List> slots_;
#if !defined(NDEBUG)
    std::thread::id madeOn_ = std::this_thread::get_id();
#endif
};

}  // namespace visor
