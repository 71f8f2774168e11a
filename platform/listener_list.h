#pragma once
// The listeners of a notification: every one is told, in the order they
// were added.  For events only; a question has one answering object, taken
// by reference.
#include <utility>
#include <vector>

#include "platform/layer.h"

namespace korvantis::platform {

template <class Listener>
class ListenerList {
public:
    void Add(Listener& l) { listeners_.push_back(&l); }
    // A listener that goes away before the list takes itself off.
    void Remove(Listener& l) { std::erase(listeners_, &l); }
    bool Empty() const { return listeners_.empty(); }

    // Calls the event on every listener with the same arguments.
    template <class... Params, class... Args>
    void Tell(void (Listener::*event)(Params...), const Args&... args) const
    {
        for (Listener* l : listeners_)
            (l->*event)(args...);
    }

private:
    std::vector<Listener*> listeners_;
};

}  // namespace korvantis::platform
