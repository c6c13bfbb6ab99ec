/*
 * Keeps each armed task in m_queue, ordered by due time and then id, and in m_dueById so disarm()
 * finds its queue entry by id.
 */
#include "ManualClock.h"

#include "RunLoop.h"

#include <cmath>

ManualClock::ManualClock(double wallTime)
    : m_wallStart(wallTime)
{
}

void ManualClock::arm(TaskId id, double delay)
{
    const double due = m_now + delay;
    m_queue.emplace(due, id);
    m_dueById.emplace(id, due);
}

void ManualClock::disarm(TaskId id)
{
    auto found = m_dueById.find(id);
    if (found == m_dueById.end())
        return;
    m_queue.erase(std::make_pair(found->second, id));
    m_dueById.erase(found);
}

void ManualClock::advance(double seconds)
{
    const double step = std::isfinite(seconds) ? sanitizedDelay(seconds) : 0;
    const double target = m_now + step;
    RunLoop::drainPosted();
    while (!m_queue.empty() && m_queue.begin()->first <= target) {
        const auto [due, id] = *m_queue.begin();
        // Time jumps to each task's due time before it runs: a task due at 2 that schedules with
        // delay 1 lands at 3, and it runs within this advance() when the target is at least 3.
        m_now = due;
        m_queue.erase(m_queue.begin());
        m_dueById.erase(id);
        runTask(id);
        RunLoop::drainPosted();
    }
    m_now = target;
}
