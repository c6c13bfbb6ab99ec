#include "DisplayLink.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double dueSlack = 1e-9;

struct FrameState {
    std::vector<DisplayLink*> running;
    ClockTask task;
    std::uint64_t frame = 0;
};

FrameState& state()
{
    static FrameState frameState;
    return frameState;
}

// A frame task left on a clock that is no longer current does not count:
// the next frame goes on the current clock, and scheduling it cancels the
// old one.
bool frameTaskPending()
{
    return state().task.isPendingOn(Clock::current());
}
} // namespace

DisplayLink::DisplayLink(Callback callback)
    : m_callback(std::move(callback))
{
}

DisplayLink::~DisplayLink() { setPaused(true); }

void DisplayLink::setPaused(bool paused)
{
    if (paused == !m_running)
        return;
    FrameState& s = state();
    m_running = !paused;
    if (m_running) {
        s.running.push_back(this);
        scheduleFrame();
        return;
    }
    std::erase(s.running, this);
    if (s.running.empty())
        s.task.cancel();
}

void DisplayLink::displayNow() { runFrame(Clock::current().now()); }

std::size_t DisplayLink::runningCount() { return state().running.size(); }

bool DisplayLink::isFrameScheduled() { return frameTaskPending(); }

void DisplayLink::scheduleFrame()
{
    FrameState& s = state();
    if (s.running.empty() || frameTaskPending())
        return;
    Clock& clock = Clock::current();
    const double now = clock.now();
    // The small slack keeps a timer that fired a hair early from scheduling
    // the frame it is running again.
    const double next = (std::floor(now / frameInterval + 1e-6) + 1) * frameInterval;
    // Due a hair before the frame's time, so that a clock advanced in steps
    // of a frame (whose sum falls short by a rounding error) still reaches it.
    s.task = clock.schedule(next - now - dueSlack, [next] {
        runFrame(next);
        scheduleFrame();
    });
}

void DisplayLink::runFrame(double timestamp)
{
    FrameState& s = state();
    const std::uint64_t frame = ++s.frame;
    // Callbacks may change the list, so look up the next link not yet called
    // in this frame each time instead of holding an iterator.
    for (;;) {
        auto next = std::find_if(s.running.begin(), s.running.end(),
                                 [frame](DisplayLink* link) { return link->m_lastFrame != frame; });
        if (next == s.running.end())
            break;
        DisplayLink* link = *next;
        link->m_lastFrame = frame;
        link->m_timestamp = timestamp;
        if (link->m_callback)
            link->m_callback(timestamp);
    }
}
