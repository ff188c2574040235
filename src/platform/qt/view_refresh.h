// Windows mirror the core's state into their widgets through refresh functions registered here.
// The event loop refreshes every view before it sleeps and after a timer tick; a window refreshes
// after forwarding a widget event. Refreshing only copies what changed, so it is cheap; it runs
// many times an exchange, so it allocates nothing.
#pragma once

#include <functional>
#include <map>

namespace visor {

class ViewRefresh {
public:
    int add(std::function<void()> refresh) {
        views_[++lastId_] = View{std::move(refresh), false};
        return lastId_;
    }
    void remove(int id) {
        const auto found = views_.find(id);
        if (found == views_.end()) return;
        // A refresh may destroy a window, also the one being refreshed: its entry goes after the round.
        if (refreshing_)
            found->second.removed = true;
        else
            views_.erase(found);
    }
    void refreshAll() {
        if (refreshing_) return;
        refreshing_ = true;
        // A window created by a refresh has a higher id and is refreshed in this round too.
        for (auto it = views_.begin(); it != views_.end(); it = views_.upper_bound(it->first))
            if (!it->second.removed) it->second.refresh();
        refreshing_ = false;
        std::erase_if(views_, [](const auto& entry) { return entry.second.removed; });
    }

private:
    struct View {
        std::function<void()> refresh;
        bool removed = false;
    };
    std::map<int, View> views_;
    int lastId_ = 0;
    bool refreshing_ = false;
};

}  // namespace visor
