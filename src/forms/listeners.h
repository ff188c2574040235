// A list of listeners that a subsystem announces its events to: the one that changed something
// calls notify, and every window or subsystem that cares has added itself. Listeners are not
// owned; one that goes away removes itself first.
#pragma once

#include <algorithm>
#include <vector>

namespace visor {

template <class Listener>
class Listeners {
public:
    void add(Listener& listener) {
        if (std::find(list_.begin(), list_.end(), &listener) == list_.end()) list_.push_back(&listener);
    }
    bool empty() const { return list_.empty(); }
    void remove(Listener& listener) {
        list_.erase(std::remove(list_.begin(), list_.end(), &listener), list_.end());
    }

    // Calls `event`(listener) for each listener; one may add or remove listeners meanwhile.
    template <class Event>
    void notify(Event&& event) const {
        const std::vector<Listener*> current = list_;
        for (Listener* listener : current)
            if (std::find(list_.begin(), list_.end(), listener) != list_.end()) event(*listener);
    }

private:
    std::vector<Listener*> list_;
};

}  // namespace visor
