#pragma once

#include "TouchSet.h"

#include <utility>

// The input event a set of touches belongs to: every touch on the screen at
// that moment and the time of the event.
class Event {
public:
    Event(TouchSet allTouches, double timestamp)
        : m_allTouches(std::move(allTouches))
        , m_timestamp(timestamp)
    {
    }

    const TouchSet& allTouches() const { return m_allTouches; }
    double timestamp() const { return m_timestamp; }

private:
    TouchSet m_allTouches;
    double m_timestamp;
};
