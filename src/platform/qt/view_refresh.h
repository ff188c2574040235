// Windows mirror the core's state into their widgets through refresh functions registered here.
// The event loop refreshes every view before it sleeps and after a timer tick; a window refreshes
// after forwarding a widget event. Refreshing only copies what changed, so it is cheap.
#pragma once

#include <functional>
#include <map>

namespace visor {

class ViewRefresh {
public:
    int add(std::function<void()> refresh) {
        views_[++lastId_] = std::move(refresh);
        return lastId_;
    }
    void remove(int id) { views_.erase(id); }
    void refreshAll() {
        if (refreshing_) return;
        refreshing_ = true;
        // A refresh may create or destroy windows: iterate over a copy of the ids.
        std::map<int, std::function<void()>> current = views_;
        for (auto& [id, refresh] : current)
            if (views_.count(id)) refresh();
        refreshing_ = false;
    }

private:
    std::map<int, std::function<void()>> views_;
    int lastId_ = 0;
    bool refreshing_ = false;
};

}  // namespace visor
