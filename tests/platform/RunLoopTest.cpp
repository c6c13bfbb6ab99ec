/*
 * Tests RunLoop, Timer and Date against the manual clock from ManualClockTest, where time moves
 * only when clock.advance is called. An advance runs each task that falls due along the way at its
 * own due time, so tasks scheduled from inside a task can still run within the same advance. The
 * fixture's record helper returns callbacks that append a name to `events`, making run order
 * checkable. A final test hands work from a real thread to the main thread through a Qt event
 * loop.
 */
#include "platform/core/Date.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "support/ManualClockFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace testing;

class RunLoopTest : public ManualClockTest {
protected:
    std::vector<std::string> events;
    auto record(std::string name)
    {
        // The lambda captures `this`, so it must not run after the fixture is gone.
        return [this, name = std::move(name)] { events.push_back(name); };
    }
};

TEST_F(RunLoopTest, DelayedCallsRunInTimeOrderThenSchedulingOrder)
{
    RunLoop::performAfterDelay(2, record("b"));
    RunLoop::performAfterDelay(1, record("a"));
    RunLoop::performAfterDelay(2, record("c"));
    ClockTask cancelled = clock.schedule(1.5, record("cancelled"));
    cancelled.cancel();

    // At 1.999 only "a" is due; the extra 0.001 reaches 2.0, where "b" and "c" run in the order
    // they were scheduled.
    clock.advance(1.999);
    EXPECT_THAT(events, ElementsAre("a"));
    clock.advance(0.001);
    EXPECT_THAT(events, ElementsAre("a", "b", "c"));
    // The cancelled task no longer counts as pending.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(RunLoopTest, TaskSeesItsOwnDueTimeAndMayScheduleWithinTheSameAdvance)
{
    std::vector<double> times;
    RunLoop::performAfterDelay(1, [&] {
        times.push_back(clock.now());
        // Scheduled at 1 s plus a 1 s delay, so it falls due at 2 and still runs inside the
        // advance to 5.
        RunLoop::performAfterDelay(1, [&] { times.push_back(clock.now()); });
    });
    clock.advance(5);
    EXPECT_THAT(times, ElementsAre(1.0, 2.0));
    EXPECT_EQ(clock.now(), 5.0);
}

TEST_F(RunLoopTest, AbsurdDelaysAndStepsNeitherHangNorMoveTimeBackwards)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RunLoop::performAfterDelay(nan, record("nan"));
    RunLoop::performAfterDelay(-3, record("negative"));
    RunLoop::performAfterDelay(inf, record("never"));
    clock.advance(inf);
    clock.advance(nan);
    clock.advance(-1);
    // The NaN and negative delays still run, the infinite one never does, and none of the absurd
    // steps moves time from 0.
    EXPECT_THAT(events, ElementsAre("nan", "negative"));
    EXPECT_EQ(clock.now(), 0.0);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndReleasesItself)
{
    int fired = 0;
    // The returned pointer is only kept as weak, so the run loop is the timer's sole owner.
    std::weak_ptr<Timer> weak = Timer::scheduled(0.3, false, [&](Timer&) { ++fired; });
    EXPECT_FALSE(weak.expired()) << "the run loop keeps a scheduled timer alive";
    clock.advance(0.29);
    EXPECT_EQ(fired, 0);
    clock.advance(10);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidatedFromInside)
{
    std::vector<double> times;
    std::weak_ptr<Timer> weak = Timer::scheduled(60, true, [&](Timer& timer) {
        times.push_back(clock.now());
        if (times.size() == 3)
            timer.invalidate();
    });
    clock.advance(1000);
    // Firings come at whole multiples of the interval; invalidating inside the third call stops
    // further firings and lets the timer be freed.
    EXPECT_THAT(times, ElementsAre(60.0, 120.0, 180.0));
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFiresAndDropsItsAction)
{
    auto owner = std::make_shared<int>(7);
    int fired = 0;
    auto timer = Timer::scheduled(1, true, [&fired, owner](Timer&) { ++fired; });
    timer->invalidate();
    // A second invalidate is accepted without effect.
    timer->invalidate();
    clock.advance(5);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer->isValid());
    // `owner` is held only by the test and, until invalidation, by the timer's action.
    EXPECT_EQ(owner.use_count(), 1) << "an invalidated timer must not keep its captures alive";
}

TEST_F(RunLoopTest, RepeatingTimerWithZeroIntervalCannotSpinForever)
{
    int fired = 0;
    auto timer = Timer::scheduled(0, true, [&](Timer&) { ++fired; });
    clock.advance(0.001);
    timer->invalidate();
    // A zero interval still fires repeatedly, but only about ten times in 0.001 s, so the bounds
    // imply the repeats are spaced about 0.1 ms apart.
    EXPECT_GE(fired, 9);
    EXPECT_LE(fired, 11);
}

TEST_F(RunLoopTest, KeepAliveHoldsAnObjectUntilTheTurnEnds)
{
    auto object = std::make_shared<int>(1);
    std::weak_ptr<int> weak = object;
    RunLoop::keepAliveUntilEndOfTurn(object);
    object.reset();
    EXPECT_FALSE(weak.expired());
    // Draining the posted work ends the turn, releasing the kept reference.
    RunLoop::drainPosted();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, PostedWorkRunsBeforeTheNextDueTask)
{
    RunLoop::performAfterDelay(1, [&] {
        events.push_back("first");
        // Work posted from inside a task runs before "second", even though "second" is already due
        // at the same time.
        RunLoop::performOnMainThread(record("posted"));
    });
    RunLoop::performAfterDelay(1, record("second"));
    clock.advance(1);
    EXPECT_THAT(events, ElementsAre("first", "posted", "second"));
}

TEST_F(RunLoopTest, HandOffFromAnotherThreadRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::vector<bool> onMain;
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 3; ++i)
            RunLoop::performOnMainThread([&, i] {
                order.push_back(i);
                onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
                if (i == 2)
                    loop.quit();
            });
    });
    worker->start();
    QTimer::singleShot(10'000, &loop, [&] { loop.quit(); }); // reaper: fail, never hang
    loop.exec();
    // The worker must finish before it is deleted and before its results are read.
    worker->wait();
    delete worker;
    EXPECT_THAT(order, ElementsAre(0, 1, 2));
    EXPECT_THAT(onMain, Each(true));
}

TEST_F(RunLoopTest, DateReadsWallTimeFromTheClock)
{
    const Date start = Date::now();
    clock.advance(30);
    // Date::now follows the manual clock, so the 30 s advance shows up exactly.
    EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince(start), 30.0);
    EXPECT_DOUBLE_EQ(start.timeIntervalSinceNow(), -30.0);
    EXPECT_EQ(start.addingTimeInterval(30), Date::now());
}
