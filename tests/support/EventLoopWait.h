#pragma once

#include <functional>

// Runs the Qt event loop until a condition holds, for tests that wait for a
// real network reply. A reaper time-out (real time) ends the wait so that a
// broken test fails instead of hanging.
class EventLoopWait {
public:
    static constexpr int defaultTimeoutMs = 15000;

    // True when done() became true, false when the time-out ended the wait.
    static bool until(const std::function<bool()>& done, int timeoutMs = defaultTimeoutMs);
};
