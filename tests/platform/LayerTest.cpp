/*
 * Tests Layer animation against a manually advanced clock. A layer keeps its own copy of each
 * added animation along with a begin time. It evaluates these copies into a presentation state
 * while the model is left unchanged. The display link delivers frames only while something is
 * moving. The fixture builds a 320x48 layer at (160, 24), records every presented state in frames
 * and records each did-stop call in stops through watch. The tests cover key-frame pulses,
 * did-stop delivery, transactions, key-path mapping, robustness against non-finite timing and
 * model values, and clock replacement.
 */
#include "platform/animation/AnimationGroup.h"
#include "platform/animation/BasicAnimation.h"
#include "platform/animation/DisplayLink.h"
#include "platform/animation/KeyframeAnimation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"
#include "platform/graphics/Transform3D.h"
#include "support/ManualClockFixture.h"

#include <QtMath>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace testing;
using Fill = MediaTiming::FillMode;

// ManualClockTest supplies the clock member; time moves only when a test calls advance.
class LayerTest : public ManualClockTest {
protected:
    LayerTest()
    {
        // Position (160, 24) is the centre of the 320x48 bounds. The key-path rows below expect
        // the untouched coordinate to keep its model value, as in position.x giving (1, 24).
        LayerState model;
        model.position = {160, 24};
        model.bounds = {0, 0, 320, 48};
        layer.setModel(model);
        // Every presented state is kept, so tests can count frames and inspect the last one
        // delivered.
        layer.setPresentationHandler([this](const LayerState& shown) { frames.push_back(shown); });
    }

    // Records the did-stop calls of an animation as "finished"/"cut".
    void watch(Animation& animation)
    {
        // Turns the finished flag into a word, so tests can assert both the number and the kind of
        // stop calls in order.
        animation.setDidStop([this](Animation&, bool finished) { stops.push_back(finished ? "finished" : "cut"); });
    }

    // Opacity runs from 1 to 0 over the duration, so at 0.25 s into a 1 s fade the presentation
    // shows 0.75.
    std::shared_ptr<BasicAnimation> fade(double duration = 1)
    {
        auto animation = BasicAnimation::animationWithKeyPath("opacity");
        animation->setFromValue(1.0);
        animation->setToValue(0.0);
        animation->setDuration(duration);
        watch(*animation);
        return animation;
    }

    Layer layer;
    std::vector<LayerState> frames;
    std::vector<std::string> stops;
};

// The click pulse: transform key frames identity -> scale 1.4 -> scale 0.001
// over 0.5 s, filling forwards and kept on the layer, so the layer stays
// shrunk until the animation is removed.
std::shared_ptr<KeyframeAnimation> pulse()
{
    // Key times 0, 0.4, 1 over 0.5 s place the 1.4 peak at 0.2 s; the layer then shrinks until 0.5
    // s.
    auto animation = KeyframeAnimation::animationWithKeyPath("transform");
    animation->setKeyTimes({0.0, 0.4, 1.0});
    animation->setValues({Transform3D::identity(), Transform3D::scale(1.4, 1.4, 1),
                          Transform3D::scale(0.001, 0.001, 1)});
    animation->setDuration(0.5);
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(Fill::Forwards);
    return animation;
}

TEST_F(LayerTest, PulseRunsFrameByFrameAndLeavesTheLayerShrunkUntilRemoved)
{
    auto animation = pulse();
    watch(*animation);
    // A keyed animation, which lets the test look it up and remove it later.
    layer.addAnimation(animation, "TavoPulseAnimation");
    // Drops any frame delivered by the add itself, so only frames from the clock steps are
    // counted.
    frames.clear();

    // Sixty steps of 1/60 s make one second, twice the pulse's length, so the run includes time
    // after the end.
    for (int i = 0; i < 60; ++i)
        clock.advance(1.0 / 60);

    // One frame per 1/60 s while it runs, then none: the pulse is over.
    std::vector<double> scales;
    for (const LayerState& frame : frames)
        scales.push_back(frame.transform(0, 0));
    // Half a second at 60 frames a second is about 30 frames; the range allows for a frame at each
    // boundary.
    ASSERT_GE(scales.size(), 30u);
    ASSERT_LE(scales.size(), 32u);
    // Interpolation is linear within each segment. At 0.1 s the pulse is halfway from 1 to 1.4,
    // giving 1.2. At 0.35 s it is halfway through the 0.2–0.5 s segment, giving 1.4 - 1.399 * 0.5.
    EXPECT_NEAR(layer.presentationAt(0.1).transform(0, 0), 1.2, 1e-5);
    EXPECT_NEAR(layer.presentationAt(0.2).transform(0, 0), 1.4, 1e-5);
    EXPECT_NEAR(layer.presentationAt(0.35).transform(0, 0), 1.4 - 1.399 * 0.5, 1e-5);
    const auto peak = std::max_element(scales.begin(), scales.end());
    // The scale rises to its peak and then only falls.
    EXPECT_TRUE(std::is_sorted(scales.begin(), peak));
    EXPECT_TRUE(std::is_sorted(peak, scales.end(), std::greater<>()));
    EXPECT_NEAR(scales.back(), 0.001, 1e-6);
    EXPECT_FALSE(layer.isTicking());

    // Shrunk and held; the model is untouched; the delegate heard once.
    EXPECT_NEAR(layer.presentation().transform(0, 0), 0.001, 1e-6);
    // The z scale stays 1 because each key frame scales only x and y.
    EXPECT_EQ(layer.presentation().transform(2, 2), 1);
    EXPECT_TRUE(layer.model().transform.isIdentity());
    EXPECT_THAT(stops, ElementsAre("finished"));
    // Kept on the layer because removedOnCompletion is false, even though did-stop already
    // reported finished.
    EXPECT_NE(layer.animationForKey("TavoPulseAnimation"), nullptr);

    // Thirty seconds later the forwards fill still holds the final frame.
    clock.advance(30);
    EXPECT_NEAR(layer.presentation().transform(0, 0), 0.001, 1e-6);
    layer.removeAnimationForKey("TavoPulseAnimation");
    // Runs work that is due at the current time without moving the clock. The removal must deliver
    // one more, identity frame and no second did-stop.
    clock.runDue();
    EXPECT_TRUE(layer.presentation().transform.isIdentity());
    EXPECT_TRUE(frames.back().transform.isIdentity());
    EXPECT_THAT(stops, ElementsAre("finished"));
}

TEST_F(LayerTest, DidStopIsSentExactlyOnceWhateverEndsTheAnimation)
{
    // Runs to its end and is removed: finished, once.
    layer.addAnimation(fade(), "a");
    // The one-second fade reaches its end and is removed by itself.
    clock.advance(1);
    EXPECT_EQ(layer.animationForKey("a"), nullptr);
    EXPECT_THAT(stops, ElementsAre("finished"));

    // Removed early: not finished, and the end passing later says nothing.
    stops.clear();
    layer.addAnimation(fade(), "b");
    clock.advance(0.5);
    layer.removeAnimationForKey("b");
    // A second removal under the same key adds no further stop call.
    layer.removeAnimationForKey("b");
    // The end time of the removed fade passes with no "finished" report.
    clock.advance(2);
    EXPECT_THAT(stops, ElementsAre("cut"));

    // Replaced under its key: the first is cut, the second runs to its end.
    stops.clear();
    layer.addAnimation(fade(), "c");
    clock.advance(0.3);
    auto second = fade(0.5);
    // Replaces the watch callback so that the second fade's reports can be told apart from the
    // first's.
    second->setDidStop([this](Animation&, bool finished) { stops.push_back(finished ? "second finished" : "second cut"); });
    layer.addAnimation(second, "c");
    // The replacement cuts the first fade. The second starts at the current time of 0.3 s, so its
    // opacity is still at its from-value of 1.
    clock.runDue();
    EXPECT_THAT(stops, ElementsAre("cut"));
    EXPECT_NEAR(layer.presentation().opacity, 1.0, 1e-9);
    clock.advance(0.5);
    // The 0.5 s second fade ends and reports finished.
    EXPECT_THAT(stops, ElementsAre("cut", "second finished"));

    // Kept after finishing (not removed on completion): removing it later
    // says nothing more.
    stops.clear();
    auto kept = fade();
    kept->setRemovedOnCompletion(false);
    layer.addAnimation(kept, "d");
    // Far past the end; the animation stays on the layer because it is kept, but it has already
    // reported finished.
    clock.advance(5);
    layer.removeAllAnimations();
    clock.runDue();
    // Removing a finished, kept animation sends no "cut".
    EXPECT_THAT(stops, ElementsAre("finished"));
}

TEST_F(LayerTest, AnimationsWithoutKeyNeverReplaceAndApplyInOrderAdded)
{
    auto first = BasicAnimation::animationWithKeyPath("position.x");
    first->setFromValue(0.0);
    first->setToValue(100.0);
    first->setDuration(1);
    watch(*first);
    auto second = BasicAnimation::animationWithKeyPath("position.y");
    second->setToValue(0.0);
    second->setDuration(1);
    watch(*second);
    // Unkeyed adds never replace one another, so the same object added twice counts as two entries
    // and yields three "cut" reports.
    layer.addAnimation(first);
    layer.addAnimation(second);
    layer.addAnimation(first);
    EXPECT_TRUE(layer.animationKeys().isEmpty());
    // At 0.5 s, x is halfway from 0 to 100, giving 50. The y animation has no from-value, so it
    // runs from the model's 24 to 0 and gives 12.
    EXPECT_EQ(layer.presentationAt(0.5).position, QPointF(50, 12));

    layer.removeAllAnimations();
    clock.runDue();
    EXPECT_THAT(stops, ElementsAre("cut", "cut", "cut"));
    // Once everything is removed the presentation falls back to the model position.
    EXPECT_EQ(layer.presentation().position, QPointF(160, 24));
}

TEST_F(LayerTest, ChangingTheAddedAnimationDoesNotChangeTheRunningCopy)
{
    auto animation = fade();
    layer.addAnimation(animation, "fade");
    // These changes are made to the caller's object after the add. The running copy keeps its
    // duration of 1 and to-value of 0, so it shows 0.5 at half time.
    animation->setDuration(100);
    animation->setToValue(1.0);
    EXPECT_NEAR(layer.presentationAt(0.5).opacity, 0.5, 1e-9);
    // The running copy got the begin time of its transaction.
    EXPECT_EQ(animation->beginTime(), 0);
    clock.advance(2);
    // Re-adding at time 2 makes a new copy whose begin time is 2.
    layer.addAnimation(animation, "fade");
    EXPECT_EQ(layer.animationForKey("fade")->beginTime(), 2);
}

TEST_F(LayerTest, AnimationsAddedInOneTransactionShareTheirBeginTime)
{
    Layer other;
    clock.advance(3);
    // The outer transaction opens at 3.0. The inner one opens at 3.2, yet both animations take the
    // outer's begin time.
    Transaction::begin();
    layer.addAnimation(fade(), "fade");
    clock.advance(0.2); // time passes while the transaction is open
    Transaction::begin();
    other.addAnimation(fade(), "fade");
    Transaction::commit();
    Transaction::commit();
    Transaction::commit(); // unbalanced: ignored
    EXPECT_EQ(layer.animationForKey("fade")->beginTime(), 3.0);
    EXPECT_EQ(other.animationForKey("fade")->beginTime(), 3.0);
    EXPECT_FALSE(Transaction::isOpen());

    // Outside a transaction each begins when it is added.
    clock.advance(0.5);
    other.addAnimation(fade(), "late");
    // Computed as 3.0 + 0.2 + 0.5 = 3.7; outside a transaction the begin time is the clock time at
    // the add.
    EXPECT_EQ(other.animationForKey("late")->beginTime(), 3.7);
}

TEST_F(LayerTest, DisplayLinkTicksOnlyWhileSomethingMoves)
{
    // A fresh fixture must start with no running display link and no frame pending.
    EXPECT_EQ(DisplayLink::runningCount(), 0u);
    EXPECT_FALSE(DisplayLink::isFrameScheduled());

    // Waiting for a begin time 10 s away: no frames, one wake-up task.
    auto later = fade();
    // An absolute clock time; the clock is at 0 here, so the start is 10 s away.
    later->setBeginTime(10);
    layer.addAnimation(later, "later");
    frames.clear();
    EXPECT_FALSE(layer.isTicking());
    EXPECT_FALSE(DisplayLink::isFrameScheduled());
    // The single pending task is the wake-up for the begin time, with no per-frame work queued.
    EXPECT_EQ(clock.pendingCount(), 1u);
    clock.advance(9.9);
    EXPECT_TRUE(frames.empty());

    // Running: 60 frames a second.
    clock.advance(0.1);
    EXPECT_TRUE(layer.isTicking());
    clock.advance(0.5);
    // Half a second at 60 frames a second is about 30 frames, plus one at the start.
    EXPECT_NEAR(double(frames.size()), 31, 1);
    // Halfway through the one-second fade, so opacity reads 0.5.
    EXPECT_NEAR(frames.back().opacity, 0.5, 1e-6);

    // Done: nothing left to run.
    clock.advance(0.5);
    clock.runDue();
    EXPECT_FALSE(layer.isTicking());
    EXPECT_EQ(DisplayLink::runningCount(), 0u);
    EXPECT_FALSE(DisplayLink::isFrameScheduled());
    EXPECT_EQ(clock.pendingCount(), 0u);

    // A paused (speed 0) animation shows a fixed frame: no ticking either.
    auto paused = fade();
    paused->setSpeed(0);
    // With speed 0 the local time stays at the 0.25 offset, so opacity is fixed at 1 - 0.25 = 0.75
    // and nothing needs to tick.
    paused->setTimeOffset(0.25);
    layer.addAnimation(paused, "paused");
    EXPECT_FALSE(layer.isTicking());
    EXPECT_NEAR(layer.presentation().opacity, 0.75, 1e-9);
}

TEST_F(LayerTest, DisplayNowDeliversTheCurrentFrameOnDemand)
{
    layer.addAnimation(fade(), "fade");
    clock.advance(0.25);
    frames.clear();
    // Delivers exactly one frame, the current one at 0.25 s, without any clock step.
    DisplayLink::displayNow();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames.back().opacity, 0.75, 1e-9);
}

TEST_F(LayerTest, KeyPathsReachTheirProperties)
{
    const double quarterTurn = M_PI_2;
    struct Row {
        // Filled with __LINE__ so that a failing row can be found in the source.
        int line;
        const char* keyPath;
        AnimationValue value;
        std::function<void(const LayerState&)> check;
    };
    // Each row animates from and to the same value, so the presentation at any time shows exactly
    // that value. Matrix checks index (row, column): column 3 holds translation, and the diagonal
    // holds scale. A quarter turn about z puts sin at (1,0) and -sin at (0,1); about y, cos at
    // (0,0) and -sin at (2,0); about x, cos at (1,1) and sin at (2,1).
    const Row rows[] = {
        {__LINE__, "transform", AnimationValue(Transform3D::translation(5, 6)),
         [](const LayerState& s) { EXPECT_EQ(s.transform(0, 3), 5); }},
        {__LINE__, "transform", AnimationValue(QTransform::fromScale(2, 3)),
         [](const LayerState& s) { EXPECT_EQ(s.transform(1, 1), 3); }},
        {__LINE__, "transform.scale", AnimationValue(2.0),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(0, 0), 2, 1e-6); EXPECT_NEAR(s.transform(1, 1), 2, 1e-6); }},
        {__LINE__, "transform.scale.x", AnimationValue(3.0),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(0, 0), 3, 1e-6); EXPECT_NEAR(s.transform(1, 1), 1, 1e-6); }},
        {__LINE__, "transform.scale.y", AnimationValue(3.0),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(1, 1), 3, 1e-6); }},
        {__LINE__, "transform.rotation", AnimationValue(quarterTurn),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(1, 0), 1, 1e-6); EXPECT_NEAR(s.transform(0, 1), -1, 1e-6); }},
        {__LINE__, "transform.rotation.z", AnimationValue(quarterTurn),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(1, 0), 1, 1e-6); }},
        {__LINE__, "transform.rotation.y", AnimationValue(quarterTurn),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(0, 0), 0, 1e-6); EXPECT_NEAR(s.transform(2, 0), -1, 1e-6); }},
        {__LINE__, "transform.rotation.x", AnimationValue(quarterTurn),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(1, 1), 0, 1e-6); EXPECT_NEAR(s.transform(2, 1), 1, 1e-6); }},
        {__LINE__, "transform.translation", AnimationValue(QSizeF(7, 8)),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(0, 3), 7, 1e-6); EXPECT_NEAR(s.transform(1, 3), 8, 1e-6); }},
        {__LINE__, "transform.translation.x", AnimationValue(7.0),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(0, 3), 7, 1e-6); }},
        {__LINE__, "transform.translation.y", AnimationValue(8.0),
         [](const LayerState& s) { EXPECT_NEAR(s.transform(1, 3), 8, 1e-6); }},
        {__LINE__, "opacity", AnimationValue(0.25), [](const LayerState& s) { EXPECT_EQ(s.opacity, 0.25); }},
        {__LINE__, "position", AnimationValue(QPointF(1, 2)),
         [](const LayerState& s) { EXPECT_EQ(s.position, QPointF(1, 2)); }},
        {__LINE__, "position.x", AnimationValue(1.0), [](const LayerState& s) { EXPECT_EQ(s.position, QPointF(1, 24)); }},
        {__LINE__, "position.y", AnimationValue(2.0), [](const LayerState& s) { EXPECT_EQ(s.position, QPointF(160, 2)); }},
        {__LINE__, "bounds", AnimationValue(QRectF(1, 2, 3, 4)),
         [](const LayerState& s) { EXPECT_EQ(s.bounds, QRectF(1, 2, 3, 4)); }},
        {__LINE__, "bounds.size", AnimationValue(QSizeF(3, 4)),
         [](const LayerState& s) { EXPECT_EQ(s.bounds, QRectF(0, 0, 3, 4)); }},
        {__LINE__, "anchorPoint", AnimationValue(QPointF(0, 1)),
         [](const LayerState& s) { EXPECT_EQ(s.anchorPoint, QPointF(0, 1)); }},
        {__LINE__, "zPosition", AnimationValue(3.0), [](const LayerState& s) { EXPECT_EQ(s.zPosition, 3); }},
        {__LINE__, "cornerRadius", AnimationValue(6.0), [](const LayerState& s) { EXPECT_EQ(s.cornerRadius, 6); }},
    };
    const LayerState model = layer.model();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.keyPath);
        auto animation = BasicAnimation::animationWithKeyPath(row.keyPath);
        animation->setFromValue(row.value);
        animation->setToValue(row.value);
        animation->setDuration(1);
        layer.addAnimation(animation, "k");
        row.check(layer.presentationAt(0.5));
        // Animations change only the presentation and never the model.
        EXPECT_EQ(layer.model(), model);
        // Removes each row's animation so the next row starts from the bare model.
        layer.removeAllAnimations();
    }
}

TEST_F(LayerTest, TransformPartsReplaceOnlyTheirPart)
{
    // The model is a translation to (10, 20), then a 30-degree turn about z, then a uniform scale
    // of 2.
    QMatrix4x4 model = Transform3D::translation(10, 20);
    model.rotate(30, 0, 0, 1);
    model.scale(2, 2, 1);
    layer.setTransform(model);
    auto scale = BasicAnimation::animationWithKeyPath("transform.scale.x");
    scale->setFromValue(4.0);
    scale->setToValue(4.0);
    scale->setDuration(1);
    layer.addAnimation(scale, "scale");
    // Decomposing the presented matrix shows that only the x scale became 4; the y scale, rotation
    // and translation keep their model values.
    const Transform3D::Components shown = Transform3D::decompose(layer.presentation().transform);
    EXPECT_NEAR(shown.scale.x(), 4, 1e-5);
    EXPECT_NEAR(shown.scale.y(), 2, 1e-5);
    EXPECT_NEAR(shown.rotation.z(), qDegreesToRadians(30.0), 1e-5);
    EXPECT_NEAR(shown.translation.x(), 10, 1e-5);
}

TEST_F(LayerTest, UnknownKeyPathsAndMismatchedValuesAnimateNothingButStillRunTheirCourse)
{
    auto unknown = BasicAnimation::animationWithKeyPath("backgroundWhatever");
    unknown->setFromValue(0.0);
    unknown->setToValue(1.0);
    watch(*unknown);
    auto mismatched = BasicAnimation::animationWithKeyPath("position");
    mismatched->setFromValue(QPointF(0, 0));
    mismatched->setToValue(QSizeF(5, 5)); // kinds differ
    watch(*mismatched);
    auto wrongKind = BasicAnimation::animationWithKeyPath("opacity");
    wrongKind->setFromValue(QRectF(0, 0, 1, 1));
    wrongKind->setToValue(QRectF(0, 0, 2, 2));
    watch(*wrongKind);
    layer.addAnimation(unknown, "a");
    layer.addAnimation(mismatched, "b");
    layer.addAnimation(wrongKind, "c");
    // None of the three can be applied, so the presentation equals the model exactly.
    EXPECT_EQ(layer.presentationAt(0.1), layer.model());
    clock.advance(0.25);
    // None of them sets a duration, yet all three report finished within 0.25 s, one after another
    // in the order they were added.
    EXPECT_THAT(stops, ElementsAre("finished", "finished", "finished"));
}

// Markup from a server can ask for anything; none of it may hang the loop,
// crash, or put values that cannot be drawn into the presentation.
TEST_F(LayerTest, AbsurdTimingValuesNeitherHangNorCrash)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        int line;
        std::function<void(Animation&)> settings;
    };
    // Each row's settings are applied to every animation below, including the group itself.
    const Row rows[] = {
        {__LINE__, [&](Animation& a) { a.setDuration(nan); }},
        {__LINE__, [&](Animation& a) { a.setDuration(inf); }},
        {__LINE__, [&](Animation& a) { a.setDuration(-3); }},
        {__LINE__, [&](Animation& a) { a.setDuration(1e-300); }},
        {__LINE__, [&](Animation& a) { a.setDuration(1e300); a.setRepeatCount(1e300); }},
        {__LINE__, [&](Animation& a) { a.setRepeatCount(1e30); }},
        {__LINE__, [&](Animation& a) { a.setRepeatCount(1e30); a.setAutoreverses(true); a.setTimeOffset(1e20); }},
        {__LINE__, [&](Animation& a) { a.setRepeatCount(nan); }},
        {__LINE__, [&](Animation& a) { a.setRepeatCount(-5); }},
        {__LINE__, [&](Animation& a) { a.setRepeatCount(1e-30); }},
        {__LINE__, [&](Animation& a) { a.setRepeatDuration(inf); }},
        {__LINE__, [&](Animation& a) { a.setRepeatDuration(nan); }},
        {__LINE__, [&](Animation& a) { a.setSpeed(nan); }},
        {__LINE__, [&](Animation& a) { a.setSpeed(inf); }},
        {__LINE__, [&](Animation& a) { a.setSpeed(-inf); }},
        {__LINE__, [&](Animation& a) { a.setSpeed(-1); }},
        {__LINE__, [&](Animation& a) { a.setSpeed(1e-300); }},
        {__LINE__, [&](Animation& a) { a.setBeginTime(nan); }},
        {__LINE__, [&](Animation& a) { a.setBeginTime(inf); a.setFillMode(Fill::Both); }},
        {__LINE__, [&](Animation& a) { a.setBeginTime(-inf); a.setFillMode(Fill::Both); }},
        {__LINE__, [&](Animation& a) { a.setBeginTime(-1e300); }},
        {__LINE__, [&](Animation& a) { a.setTimeOffset(nan); }},
        {__LINE__, [&](Animation& a) { a.setTimeOffset(-inf); a.setSpeed(0); }},
        {__LINE__, [&](Animation& a) { a.setTimeOffset(-7.3); a.setFillMode(Fill::Both); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        stops.clear();
        auto group = AnimationGroup::animation();
        auto move = BasicAnimation::animationWithKeyPath("position");
        // The values are non-finite or extreme as well, so both values and timing are pushed past
        // normal use at once.
        move->setFromValue(QPointF(nan, inf));
        move->setToValue(QPointF(1e300, -1e300));
        row.settings(*move);
        auto scale = BasicAnimation::animationWithKeyPath("transform.scale");
        scale->setFromValue(inf);
        scale->setToValue(nan);
        row.settings(*scale);
        group->setAnimations({move, scale});
        row.settings(*group);
        watch(*group);
        // This local shadows the fixture's frames member; the recorded presentations are not
        // inspected in this test.
        auto frames = KeyframeAnimation::animationWithKeyPath("opacity");
        frames->setValues({nan, inf, -inf});
        // The middle key time is NaN.
        frames->setKeyTimes({0, nan, 1});
        row.settings(*frames);
        layer.addAnimation(group, "group");
        layer.addAnimation(frames, "frames");

        // Twenty steps of 0.37 s cover 7.4 s, passing the ends of normal durations and several
        // repeats.
        for (int step = 0; step < 20; ++step) {
            clock.advance(0.37);
            const LayerState shown = layer.presentation();
            ASSERT_TRUE(std::isfinite(shown.position.x()) && std::isfinite(shown.position.y()));
            // Opacity must stay within 0 to 1 even when its key frames are NaN and infinite.
            ASSERT_TRUE(shown.opacity >= 0 && shown.opacity <= 1);
            const float* m = shown.transform.constData();
            ASSERT_TRUE(std::all_of(m, m + 16, [](float v) { return std::isfinite(v); }));
        }
        // Even with enormous repeat counts only a few wake-ups are pending at once, so the clock's
        // queue stays bounded.
        EXPECT_LE(clock.pendingCount(), 3u);
        layer.removeAllAnimations();
        clock.runDue();
        // At most one stop report for the watched group, whether it ended earlier or was cut now.
        EXPECT_LE(stops.size(), 1u);
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
    // The model position is unchanged after all the rows.
    EXPECT_EQ(layer.model().position, QPointF(160, 24));
}

TEST_F(LayerTest, ModelValuesThatCannotBeShownAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each coordinate is checked on its own: the NaN x is refused while the y of 5 is taken.
    layer.setPosition({nan, 5});
    layer.setOpacity(nan);
    // Both NaN and 7 leave the opacity at its earlier value of 1.
    layer.setOpacity(7);
    EXPECT_EQ(layer.model().position, QPointF(160, 5));
    EXPECT_EQ(layer.model().opacity, 1);
    // A negative width becomes 0 while the height of 10 is kept.
    layer.setBounds({0, 0, -5, 10});
    EXPECT_EQ(layer.model().bounds, QRectF(0, 0, 0, 10));
}

} // namespace

namespace {

// A clock made where a destroyed one stood must not be taken for it: frames
// and wake-ups left on the old clock are forgotten, new ones are scheduled.
TEST(LayerClocks, AClockAtTheAddressOfADestroyedOneStartsAfresh)
{
    // Raw storage reused by both rounds, so the second clock is built at exactly the address of
    // the destroyed first.
    alignas(ManualClock) unsigned char storage[sizeof(ManualClock)];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* clock = new (storage) ManualClock;
        // The new clock is made current before the layer and animation are created.
        Clock::setCurrent(clock);
        {
            Layer layer;
            int frames = 0;
            layer.setPresentationHandler([&](const LayerState&) { ++frames; });
            auto fade = BasicAnimation::animationWithKeyPath("opacity");
            fade->setToValue(0.0);
            fade->setDuration(1);
            layer.addAnimation(fade, "fade");
            clock->advance(0.5);
            // About 30 frames in half a second; passing in the second round shows that the new
            // clock scheduled its own frames.
            EXPECT_GE(frames, 30);
            // The layer outlives the clock's turn as the current one.
            Clock::setCurrent(nullptr);
        }
        // Explicit destruction is needed because the clock was built with placement new in the raw
        // storage above.
        clock->~ManualClock();
    }
    // No display link stays running after the layer and both clocks are gone.
    EXPECT_EQ(DisplayLink::runningCount(), 0u);
}

} // namespace
