#pragma once

#include "Clock.h"

#include <functional>
#include <memory>

// The main thread's run loop: delayed calls, hand-offs from other threads,
// and keeping an object alive until the current turn ends. Timed work goes
// through the current Clock; the rest rides on the Qt event loop.
class RunLoop {
public:
    using Task = std::function<void()>;

    // Runs task once on the main thread after delay seconds, on the current
    // Clock. Work that may need cancelling takes a ClockTask from
    // Clock::schedule() instead.
    static void performAfterDelay(double delay, Task task);

    // Runs task on the main thread on a later turn. Safe to call from any
    // thread; the caller does not wait.
    static void performOnMainThread(Task task);

    // Keeps object alive until the current turn of the run loop ends, so that
    // an object telling its delegate of an outcome survives the delegate
    // dropping it during the call.
    static void keepAliveUntilEndOfTurn(std::shared_ptr<const void> object);

    // Runs the work posted to the main thread so far (and what it posts in
    // turn). Tests call it in place of letting the event loop spin.
    static void drainPosted();
};
