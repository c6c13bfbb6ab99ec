#include "Clock.h"

#include "RealClock.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<Clock*> installedClock{nullptr};
}

Clock::Clock()
    : m_link(std::make_shared<Clock*>(this))
{
}

Clock::~Clock()
{
    // Cut the handles off before the tasks go: a task's callable may own an
    // object whose handle cancels as it is destroyed.
    m_link.reset();
    // The subclass is gone: a callable that schedules as it is destroyed (an
    // animation's end report) must not reach arm().
    m_closed = true;
    std::unordered_map<TaskId, Task> tasks = std::move(m_tasks);
}

ClockTask Clock::schedule(double delay, Task task)
{
    if (m_closed)
        return {}; // the task is dropped unrun
    const TaskId id = m_nextId++;
    m_tasks.emplace(id, std::move(task));
    arm(id, sanitizedDelay(delay));
    return ClockTask(m_link, id);
}

void Clock::runTask(TaskId id)
{
    auto node = m_tasks.extract(id);
    if (node.empty())
        return;
    const Task task = std::move(node.mapped());
    task();
}

void Clock::cancel(TaskId id)
{
    auto node = m_tasks.extract(id);
    if (node.empty())
        return;
    disarm(id);
    // node goes last, when the clock's books are already straight.
}

Clock& Clock::current()
{
    if (Clock* clock = installedClock.load())
        return *clock;
    static RealClock realClock;
    return realClock;
}

void Clock::setCurrent(Clock* clock)
{
    installedClock.store(clock);
}

double Clock::sanitizedDelay(double delay)
{
    if (std::isnan(delay) || delay < 0)
        return 0;
    return delay;
}
