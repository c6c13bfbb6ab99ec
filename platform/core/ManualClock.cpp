#include "ManualClock.h"

#include "RunLoop.h"

#include <cmath>

ManualClock::ManualClock(double wallTime)
    : m_wallStart(wallTime)
{
}

Clock::TaskId ManualClock::schedule(double delay, Task task)
{
    const double due = m_now + sanitizedDelay(delay);
    const TaskId id = m_nextId++;
    m_tasks.emplace(std::make_pair(due, id), std::move(task));
    m_dueById.emplace(id, due);
    return id;
}

void ManualClock::cancel(TaskId id)
{
    auto found = m_dueById.find(id);
    if (found == m_dueById.end())
        return;
    m_tasks.erase(std::make_pair(found->second, id));
    m_dueById.erase(found);
}

void ManualClock::advance(double seconds)
{
    const double step = std::isfinite(seconds) ? sanitizedDelay(seconds) : 0;
    const double target = m_now + step;
    RunLoop::drainPosted();
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= target) {
        auto first = m_tasks.begin();
        m_now = first->first.first;
        Task task = std::move(first->second);
        m_dueById.erase(first->first.second);
        m_tasks.erase(first);
        task();
        RunLoop::drainPosted();
    }
    m_now = target;
}
