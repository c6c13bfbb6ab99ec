#include "DisplayLink.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double dueSlack = 1e-9;

struct FrameState {
    std::vector<DisplayLink*> running;
    Clock* clock = nullptr; // the clock the pending frame task is scheduled on
    std::uint64_t clockSerial = 0;
    Clock::TaskId task = 0;
    std::uint64_t generation = 0; // tells a stale frame task from the pending one
    std::uint64_t frame = 0;
};

FrameState& state()
{
    static FrameState frameState;
    return frameState;
}

// A frame task on a clock that is no longer current cannot be cancelled
// safely (that clock may be gone); it is disowned instead and ignored when
// it runs.
bool frameTaskPending()
{
    FrameState& s = state();
    return s.task != 0 && Clock::isCurrent(s.clock, s.clockSerial);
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
    if (s.running.empty()) {
        if (frameTaskPending())
            s.clock->cancel(s.task);
        s.task = 0;
        ++s.generation; // a task left on another clock now does nothing
    }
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
    const std::uint64_t generation = ++s.generation;
    s.clock = &clock;
    s.clockSerial = clock.serial();
    // Due a hair before the frame's time, so that a clock advanced in steps
    // of a frame (whose sum falls short by a rounding error) still reaches it.
    s.task = clock.schedule(next - now - dueSlack, [generation, next] {
        FrameState& current = state();
        if (generation != current.generation)
            return;
        current.task = 0;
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
