/*
 * Implements the handle that Clock::schedule returns: a weak link to the clock plus the task's id,
 * where id 0 means the handle holds nothing. Destruction, move-assignment and cancel() all end in
 * cancel(), which reaches the clock only while the link is alive.
 */
#include "ClockTask.h"

#include "Clock.h"

#include <utility>

ClockTask::ClockTask(std::weak_ptr<Clock*> clock, std::uint64_t id)
    : m_clock(std::move(clock))
    , m_id(id)
{
}

ClockTask::~ClockTask() { cancel(); }

ClockTask::ClockTask(ClockTask&& other) noexcept
    : m_clock(std::move(other.m_clock))
    , m_id(std::exchange(other.m_id, 0))
{
}

ClockTask& ClockTask::operator=(ClockTask&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_clock = std::move(other.m_clock);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ClockTask::cancel()
{
    // Forget the task first: releasing its callable may reach this handle
    // again (through an object the callable kept alive).
    const std::shared_ptr<Clock*> clock = std::exchange(m_clock, {}).lock();
    const std::uint64_t id = std::exchange(m_id, 0);
    if (clock)
        (*clock)->cancel(id);
}

void ClockTask::detach()
{
    m_clock.reset();
    m_id = 0;
}

bool ClockTask::isPending() const
{
    const std::shared_ptr<Clock*> clock = m_clock.lock();
    return clock && (*clock)->isScheduled(m_id);
}

bool ClockTask::isPendingOn(const Clock& clock) const
{
    const std::shared_ptr<Clock*> own = m_clock.lock();
    return own && *own == &clock && clock.isScheduled(m_id);
}
