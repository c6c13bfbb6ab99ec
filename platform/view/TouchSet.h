#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

class Touch;

// The touches of one phase delivered together to one responder. It does not
// own them: the application keeps each touch alive while it lasts.
class TouchSet {
public:
    TouchSet() = default;
    TouchSet(std::initializer_list<Touch*> touches) : m_touches(touches) {}

    void add(Touch* touch);
    bool contains(const Touch* touch) const;
    std::size_t count() const { return m_touches.size(); }
    bool isEmpty() const { return m_touches.empty(); }
    // Any one of the touches (the first), or nullptr for an empty set.
    Touch* anyObject() const { return m_touches.empty() ? nullptr : m_touches.front(); }

    auto begin() const { return m_touches.begin(); }
    auto end() const { return m_touches.end(); }

private:
    std::vector<Touch*> m_touches;
};
