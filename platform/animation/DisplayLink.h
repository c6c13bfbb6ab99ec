#pragma once

#include <cstdint>
#include <functional>

// Calls back once per screen frame while it is not paused. All running links
// share one frame task on the current Clock, due on a 60 Hz grid of the
// clock's time; when every link is paused no task is scheduled, so an idle
// application spends no CPU on frames. Under a manual clock the frames fall
// due as the clock advances, and displayNow() runs one on demand.
// Main thread only. A callback may pause, resume, create or destroy links
// (itself included).
class DisplayLink {
public:
    using Callback = std::function<void(double timestamp)>;

    static constexpr double frameInterval = 1.0 / 60;

    // A paused link.
    explicit DisplayLink(Callback callback);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    bool isPaused() const { return !m_running; }
    void setPaused(bool paused);
    // The time of the last frame this link was called for.
    double timestamp() const { return m_timestamp; }

    // Calls every running link now, at the current time.
    static void displayNow();
    // How many links are running (tests check that idle means none).
    static std::size_t runningCount();
    // Whether a frame task is scheduled.
    static bool isFrameScheduled();

private:
    static void scheduleFrame();
    static void runFrame(double timestamp);

    Callback m_callback;
    bool m_running = false;
    double m_timestamp = 0;
    std::uint64_t m_lastFrame = 0;
};
