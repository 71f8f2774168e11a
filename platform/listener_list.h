#pragma once
// The listeners of a notification: every one is told, in the order they
// were added.  For events only; a question has one answering object, taken
// by reference.
#include <array>
#include <initializer_list>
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

// The listeners of an interface with many events, each listener taking a
// few of them: a listener is added with the events it takes, and an event
// reaches only those listeners, in the order they were added.  The
// interface numbers its events with an enum Event beside its methods,
// 0..kEventCount-1.  An event that comes with every frame then costs one
// call per listener that takes it, not one per listener.
template <class Listener>
class EventListenerList {
public:
    using Event = typename Listener::Event;

    void Add(Listener& l, std::initializer_list<Event> takes)
    {
        for (const Event e : takes)
            lists_[static_cast<size_t>(e)].Add(l);
    }
    // Every event: a listener that records them all (tests).
    void AddForAll(Listener& l)
    {
        for (ListenerList<Listener>& list : lists_)
            list.Add(l);
    }
    void Remove(Listener& l)
    {
        for (ListenerList<Listener>& list : lists_)
            list.Remove(l);
    }
    // Whether nobody takes the event.
    bool Empty(Event e) const { return lists_[static_cast<size_t>(e)].Empty(); }

    // Calls the event's method on every listener that takes it.
    template <class... Params, class... Args>
    void Tell(Event e, void (Listener::*event)(Params...), const Args&... args) const
    {
        lists_[static_cast<size_t>(e)].Tell(event, args...);
    }

private:
    std::array<ListenerList<Listener>, Listener::kEventCount> lists_;
};

}  // namespace korvantis::platform
