// Runs a piece of code when a scope is left, also by an exception: a loop's or a task's controls
// go back to idle however it ends.
#pragma once

#include <utility>

namespace visor {

template <class F>
class AtScopeEnd {
public:
    explicit AtScopeEnd(F atEnd) : atEnd_(std::move(atEnd)) {}
    ~AtScopeEnd() { atEnd_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    F atEnd_;
};

}  // namespace visor
