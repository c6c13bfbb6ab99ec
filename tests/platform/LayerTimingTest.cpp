// The timing model, sampled through a layer's presentation: tables of
// (animation settings, sample times) -> the presented value.
#include "platform/animation/AnimationGroup.h"
#include "platform/animation/BasicAnimation.h"
#include "platform/animation/KeyframeAnimation.h"
#include "platform/animation/Layer.h"
#include "support/ManualClockFixture.h"

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Fill = MediaTiming::FillMode;
using Name = TimingFunction::Name;

// Used as a repeat count to make an animation repeat without end.
constexpr double inf = std::numeric_limits<double>::infinity();
// The model value: a sample that shows it means "no effect".
constexpr double none = -1;

class LayerTimingTest : public ManualClockTest {
protected:
    // Every sample where no animation has an effect reads the model value, so `none` (-1) stands
    // for "no effect" in the tables; the "missing from value" row also starts from this -1.
    LayerTimingTest() { layer.setPosition({none, none}); }

    // position.x from 0 to 100 over 1 s, then adjusted by settings.
    static std::shared_ptr<BasicAnimation> slide(const std::function<void(BasicAnimation&)>& settings)
    {
        auto animation = BasicAnimation::animationWithKeyPath("position.x");
        animation->setFromValue(0.0);
        animation->setToValue(100.0);
        animation->setDuration(1);
        // The settings run after the defaults, so a row can override any default, as the rows that
        // clear the from value or set a duration of 0 do.
        settings(*animation);
        return animation;
    }

    // One layer serves every row of a test; each loop removes its animations before the next row
    // is added.
    Layer layer;
};

struct Sample {
    // Seconds, passed straight to presentationAt; the animations' begin times count on the same
    // scale.
    double time;
    double x;
};

// `line` holds the row's __LINE__, so a failure names the table entry that produced it.
struct Row {
    int line;
    const char* why;
    std::function<void(BasicAnimation&)> settings;
    std::vector<Sample> samples;
};

void expectSamples(const Layer& layer, const std::vector<Sample>& samples)
{
    // A tolerance of 1e-6 absorbs floating-point error in the interpolation, and each failing
    // sample reports its own time.
    for (const Sample& sample : samples)
        EXPECT_NEAR(layer.presentationAt(sample.time).position.x(), sample.x, 1e-6) << "t = " << sample.time;
}

TEST_F(LayerTimingTest, BasicAnimationTimingTable)
{
    // Read once so that the expected values are computed from the same curve the rows ask for.
    const TimingFunction easeIn = TimingFunction::functionWithName(Name::EaseIn);
    // Worked examples with the 1 s slide: autoreverse with 2 repeats runs 4 s, so at 3.75 it is
    // 0.25 s from the end of a backward pass, giving 25. A repeat count of 1.5 stops at 1.5 s,
    // holding 50. A repeat duration of 2.25 gives 20 at 2.2 and holds 25. An offset of 0.25 makes
    // local time 1.05 at 0.8, which wraps to 5. With speed 2 and offset 0.5, local time at 0.3 is
    // 1.1, giving 10. A missing from value interpolates from -1: -1 + 101 × 0.5 = 49.5.
    const Row rows[] = {
        {__LINE__, "fill removed: nothing before or after the active time",
         [](BasicAnimation& a) { a.setBeginTime(1); },
         {{0.5, none}, {1, 0}, {1.5, 50}, {1.999, 99.9}, {2, none}, {3, none}}},
        {__LINE__, "fill backwards holds the start before the begin time",
         [](BasicAnimation& a) { a.setBeginTime(1); a.setFillMode(Fill::Backwards); },
         {{0.5, 0}, {1.5, 50}, {2.5, none}}},
        {__LINE__, "fill forwards holds the end after the active time",
         [](BasicAnimation& a) { a.setBeginTime(1); a.setFillMode(Fill::Forwards); },
         {{0.5, none}, {1.5, 50}, {2, 100}, {9, 100}}},
        {__LINE__, "fill both holds both ends",
         [](BasicAnimation& a) { a.setBeginTime(1); a.setFillMode(Fill::Both); },
         {{0.5, 0}, {1.25, 25}, {2.5, 100}}},
        {__LINE__, "autoreverse plays each pass forwards then backwards, ending at the start",
         [](BasicAnimation& a) { a.setRepeatCount(2); a.setAutoreverses(true); a.setFillMode(Fill::Forwards); },
         {{0.25, 25}, {1.25, 75}, {2.5, 50}, {3.75, 25}, {4.5, 0}}},
        {__LINE__, "a fractional repeat count stops part way and holds there",
         [](BasicAnimation& a) { a.setRepeatCount(1.5); a.setFillMode(Fill::Forwards); },
         {{0.5, 50}, {1.25, 25}, {2, 50}}},
        {__LINE__, "repeat duration in place of a count",
         [](BasicAnimation& a) { a.setRepeatDuration(2.25); a.setFillMode(Fill::Forwards); },
         {{1.5, 50}, {2.2, 20}, {3, 25}}},
        {__LINE__, "an infinite repeat count runs for ever",
         [](BasicAnimation& a) { a.setRepeatCount(inf); },
         {{0.25, 25}, {1e6 + 0.25, 25}}},
        {__LINE__, "speed 2 plays twice as fast and ends at half the time",
         [](BasicAnimation& a) { a.setSpeed(2); },
         {{0.25, 50}, {0.49, 98}, {0.5, none}}},
        {__LINE__, "speed 0 stands still at the start",
         [](BasicAnimation& a) { a.setSpeed(0); },
         {{0, 0}, {5, 0}, {1e9, 0}}},
        {__LINE__, "speed 0 with a time offset shows the offset's frame (pausing)",
         [](BasicAnimation& a) { a.setSpeed(0); a.setTimeOffset(0.3); },
         {{0, 30}, {50, 30}}},
        {__LINE__, "a time offset starts part way and wraps around to end where it began",
         [](BasicAnimation& a) { a.setTimeOffset(0.25); },
         {{0, 25}, {0.5, 75}, {0.8, 5}, {0.99, 24}, {1.2, none}}},
        {__LINE__, "a time offset with fill forwards holds the wrapped end",
         [](BasicAnimation& a) { a.setTimeOffset(0.25); a.setFillMode(Fill::Forwards); },
         {{1.5, 25}}},
        {__LINE__, "speed 2 with time offset: the offset is in the animation's own time",
         [](BasicAnimation& a) { a.setSpeed(2); a.setTimeOffset(0.5); },
         {{0, 50}, {0.125, 75}, {0.3, 10}}},
        {__LINE__, "a duration of 0 means 0.25 s",
         [](BasicAnimation& a) { a.setDuration(0); },
         {{0.125, 50}, {0.25, none}}},
        {__LINE__, "the animation's timing function paces the whole duration",
         [](BasicAnimation& a) { a.setTimingFunction(TimingFunction::functionWithName(Name::EaseIn)); },
         {{0.5, 100 * easeIn.evaluate(0.5)}, {0.75, 100 * easeIn.evaluate(0.75)}}},
        {__LINE__, "a missing from value starts at the value beneath (the model)",
         [](BasicAnimation& a) { a.setFromValue(std::nullopt); },
         {{0.5, 49.5}}},
    };
    for (const Row& row : rows) {
        // Any failure inside this iteration carries the row's line and reason.
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.why);
        // Each row gets a fresh animation from slide, so the settings of one row never carry into
        // the next.
        layer.addAnimation(slide(row.settings), "slide");
        expectSamples(layer, row.samples);
        // Without this, the previous row's animation could still shape the next row's samples.
        layer.removeAllAnimations();
    }
}

// Group members run in the group's local time.
TEST_F(LayerTimingTest, GroupTimingTable)
{
    // Two setup callbacks, one for the group and one for its single member, which is built by
    // slide.
    struct GroupRow {
        int line;
        const char* why;
        std::function<void(AnimationGroup&)> group;
        std::function<void(BasicAnimation&)> member;
        std::vector<Sample> samples;
    };
    // Worked examples: a group beginning at 1 with a member beginning at 0.5 makes the member
    // active from 1.5 to 2.5, so t = 2 gives 50. With group speed 2, t = 0.5 is group time 1.0 and
    // member time 0.5, so 50; t = 0.76 is group time 1.52, past the member's end. A 2 s group
    // repeated twice shows the member in the first second of each pass: 2.5 gives 50, 1.5 gives
    // none.
    const GroupRow rows[] = {
        {__LINE__, "a member's begin time counts from the group's start",
         [](AnimationGroup& g) { g.setDuration(3); g.setBeginTime(1); },
         [](BasicAnimation& a) { a.setBeginTime(0.5); },
         {{1.25, none}, {1.5, 0}, {2, 50}, {2.6, none}, {4.5, none}}},
        {__LINE__, "a member filling forwards holds its end until the group ends",
         [](AnimationGroup& g) { g.setDuration(3); },
         [](BasicAnimation& a) { a.setFillMode(Fill::Forwards); },
         {{0.5, 50}, {2.5, 100}, {3, none}}},
        {__LINE__, "the group's fill forwards keeps the member's held end",
         [](AnimationGroup& g) { g.setDuration(3); g.setFillMode(Fill::Forwards); },
         [](BasicAnimation& a) { a.setFillMode(Fill::Forwards); },
         {{3.5, 100}, {100, 100}}},
        {__LINE__, "a group shorter than its member cuts it off",
         [](AnimationGroup& g) { g.setDuration(0.5); },
         [](BasicAnimation&) {},
         {{0.25, 25}, {0.49, 49}, {0.5, none}}},
        {__LINE__, "a group's speed scales its members",
         [](AnimationGroup& g) { g.setDuration(3); g.setSpeed(2); },
         [](BasicAnimation& a) { a.setBeginTime(0.5); },
         {{0.5, 50}, {0.76, none}}},
        {__LINE__, "a repeating group repeats its members",
         [](AnimationGroup& g) { g.setDuration(2); g.setRepeatCount(2); },
         [](BasicAnimation&) {},
         {{0.5, 50}, {1.5, none}, {2.5, 50}, {4.5, none}}},
        {__LINE__, "a group's timing function paces the members' time",
         [](AnimationGroup& g) {
             // A 1 s duration matches the member, so the member sees the eased group time: at 0.5
             // it reads easeIn(0.5).
             g.setDuration(1);
             g.setTimingFunction(TimingFunction::functionWithName(Name::EaseIn));
         },
         [](BasicAnimation&) {},
         {{0.5, 100 * TimingFunction::functionWithName(Name::EaseIn).evaluate(0.5)}}},
    };
    for (const GroupRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.why);
        auto group = AnimationGroup::animation();
        // The group settings are applied before the member is attached.
        row.group(*group);
        group->setAnimations({slide(row.member)});
        layer.addAnimation(group, "group");
        expectSamples(layer, row.samples);
        layer.removeAllAnimations();
    }
}

TEST_F(LayerTimingTest, KeyframeTable)
{
    const TimingFunction easeIn = TimingFunction::functionWithName(Name::EaseIn);
    struct KeyframeRow {
        int line;
        const char* why;
        // An empty list leaves the values evenly spaced.
        std::vector<double> keyTimes;
        std::vector<TimingFunction> functions;
        std::vector<Sample> samples;
    };
    // With the values 0, 100, 50 spaced evenly, 100 is reached at 0.5 and 50 at 1, so 0.75 gives
    // 75 and 0.999 gives 100 − 50 × 0.998 = 50.1. With key times 0, 0.25, 1, time 0.625 is halfway
    // through the second interval, giving 75. In the timing-function row, the default-constructed
    // second function leaves that interval linear.
    const KeyframeRow rows[] = {
        {__LINE__, "without key times the values are spaced evenly", {}, {},
         {{0, 0}, {0.25, 50}, {0.5, 100}, {0.75, 75}, {0.999, 50.1}}},
        {__LINE__, "key times say when each value is reached", {0, 0.25, 1}, {},
         {{0.125, 50}, {0.25, 100}, {0.625, 75}}},
        {__LINE__, "one timing function per interval", {0, 0.25, 1}, {easeIn, {}},
         {{0.125, 100 * easeIn.evaluate(0.5)}, {0.625, 75}}},
        {__LINE__, "key times of another count than the values are ignored", {0, 1}, {},
         {{0.25, 50}}},
        {__LINE__, "a key time that is not a number makes them ignored",
         {0, std::numeric_limits<double>::quiet_NaN(), 1}, {}, {{0.25, 50}}},
        {__LINE__, "an interval whose key times run backwards jumps to its end value",
         {0, 0.8, 0.5}, {}, {{0.4, 50}, {0.9, 50}}},
    };
    for (const KeyframeRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.why);
        auto animation = KeyframeAnimation::animationWithKeyPath("position.x");
        // Three values, so any key-time list whose length is not 3 is rejected, as the two-entry
        // row checks.
        animation->setValues({0.0, 100.0, 50.0});
        animation->setKeyTimes(row.keyTimes);
        animation->setTimingFunctions(row.functions);
        animation->setDuration(1);
        layer.addAnimation(animation, "frames");
        expectSamples(layer, row.samples);
        layer.removeAllAnimations();
    }
}

} // namespace
