/*
 * Keeps an ordered list of touch pointers and skips nulls and duplicates, found by a linear
 * search.
 */
#include "TouchSet.h"

#include <algorithm>

void TouchSet::add(Touch* touch)
{
    if (touch && !contains(touch))
        m_touches.push_back(touch);
}

bool TouchSet::contains(const Touch* touch) const
{
    return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}
