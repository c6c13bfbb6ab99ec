#include "platform/core/ClockTask.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Timer.h"
#include "support/ManualClockFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace testing;

class ClockTaskTest : public ManualClockTest {
protected:
    std::vector<std::string> events;
    auto record(std::string name)
    {
        return [this, name = std::move(name)] { events.push_back(name); };
    }
};

TEST_F(ClockTaskTest, TheHandleOwnsItsTask)
{
    ClockTask kept = clock.schedule(1, record("kept"));
    ClockTask cancelled = clock.schedule(1, record("cancelled"));
    ClockTask replaced = clock.schedule(1, record("replaced"));
    ClockTask detached = clock.schedule(1, record("detached"));
    {
        ClockTask dropped = clock.schedule(1, record("dropped"));
    }
    cancelled.cancel();
    replaced = clock.schedule(2, record("replacement"));
    detached.detach();
    EXPECT_TRUE(kept.isPending());
    EXPECT_FALSE(cancelled.isPending());
    EXPECT_EQ(clock.pendingCount(), 3u);

    clock.advance(2);
    EXPECT_THAT(events, ElementsAre("kept", "detached", "replacement"));
    EXPECT_FALSE(kept.isPending());
    kept.cancel(); // after it ran: nothing happens
}

TEST_F(ClockTaskTest, CancellingReleasesWhatTheTaskCaptured)
{
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    ClockTask task = clock.schedule(1, [captured = std::move(captured)] { ++*captured; });
    ASSERT_FALSE(watch.expired());
    task.cancel();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ClockTaskTest, APendingTaskKnowsItsClock)
{
    ClockTask task = clock.schedule(1, [] {});
    ManualClock other;
    EXPECT_TRUE(task.isPendingOn(clock));
    EXPECT_FALSE(task.isPendingOn(other));
}

// The clock may go before the handles on its tasks: the handles then hold
// nothing, and the objects that the tasks kept alive are released.
TEST(ClockTaskLifetimeTest, HandlesOutlivingTheirClockAreHarmless)
{
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    std::optional<ClockTask> dropped;
    ClockTask cancelled;
    ClockTask assignedOver;
    {
        ManualClock clock;
        dropped = clock.schedule(1, [captured = std::move(captured)] {});
        cancelled = clock.schedule(1, [] {});
        assignedOver = clock.schedule(1, [] {});
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(cancelled.isPending());
    cancelled.cancel();
    assignedOver = ClockTask();
    dropped.reset();
}

// A timer is held by its pending task and holds the handle on it; the pair
// goes with the clock, and a timer kept past its clock can still be stopped.
TEST(ClockTaskLifetimeTest, TimersOutlivingTheirClockCanBeInvalidated)
{
    int fired = 0;
    std::shared_ptr<Timer> kept;
    std::weak_ptr<Timer> released;
    {
        ManualClock clock;
        Clock::setCurrent(&clock);
        kept = Timer::scheduled(1, true, [&](Timer&) { ++fired; });
        released = Timer::scheduled(1, true, [](Timer&) {});
        clock.advance(1);
        Clock::setCurrent(nullptr);
    }
    EXPECT_TRUE(released.expired());
    kept->invalidate();
    EXPECT_FALSE(kept->isValid());
    EXPECT_EQ(fired, 1);
}

// A task may own an object that schedules as it goes (an animation that
// reports its end when dropped). Going with its clock, it is dropped unrun
// instead of reaching a clock that is half destroyed.
TEST(ClockTaskLifetimeTest, ATaskSchedulingAsItGoesWithItsClockIsDropped)
{
    struct SchedulesWhenDropped {
        Clock* clock;
        std::shared_ptr<int> ranLater;
        ~SchedulesWhenDropped()
        {
            ClockTask later = clock->schedule(0, [ran = ranLater] { ++*ran; });
        }
    };
    auto ranLater = std::make_shared<int>(0);
    {
        ManualClock clock;
        std::shared_ptr<SchedulesWhenDropped> owner(new SchedulesWhenDropped{&clock, ranLater});
        ClockTask pending = clock.schedule(1, [owner] {});
        pending.detach();
    }
    EXPECT_EQ(*ranLater, 0);
}
