/*
 * Checks TavoSingleAdView's click feedback on a manual clock. animateForClick pulses the icon and
 * turns touches off, and a spinner follows when there is an icon. restoreAdAfterClickAnimation
 * turns touches back on only after both the answer and the spinner have come. Highlighting and the
 * touch-record format are checked too. The fixture's watch steps the clock in 10 ms steps and
 * notes the first time each change is seen.
 */
#include "platform/view/Application.h"
#include "platform/animation/KeyframeAnimation.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Touch.h"
#include "platform/view/Window.h"
#include "support/ManualClockFixture.h"
#include "tavo/banner/TavoSingleAdView.h"

#include <QPointer>

#include <cmath>
#include <limits>

using namespace testing;

namespace {

// Infinity marks "not seen yet" for the watched times.
constexpr double never = std::numeric_limits<double>::infinity();

// A banner with a 32-point icon as its click-animation view, on the manual clock.
class TavoSingleAdViewTest : public ManualClockTest {
protected:
    TavoSingleAdViewTest()
    {
        icon = banner.addSubview(std::make_unique<View>(QRectF(284, 6, 32, 32)));
        banner.setClickAnimationView(icon);
    }

    // Steps the clock until `until`, noting when the spinner first shows
    // and when the banner takes touches again.
    void watch(double until)
    {
        // The 1e-9 slack stops float drift in the repeated 0.01 steps from adding an extra step.
        // Times are noted to within one step, hence the 0.011 tolerances.
        for (double t = clock.now(); t < until - 1e-9; t = clock.now()) {
            clock.advance(0.01);
            // Runs posted work after each step, so its effects show before the state is sampled.
            RunLoop::drainPosted();
            if (banner.spinner() && spinnerShownAt == never)
                spinnerShownAt = clock.now();
            if (banner.isUserInteractionEnabled() && restoredAt == never)
                restoredAt = clock.now();
        }
    }

    TavoSingleAdView banner{QRectF(0, 0, 320, 44)};
    View* icon = nullptr;
    double spinnerShownAt = never;
    double restoredAt = never;
};

TEST_F(TavoSingleAdViewTest, TheSpinnerFollowsThePulseAndTheRestoreFollowsBothTheAnswerAndTheSpinner)
{
    struct Row {
        const char* name;
        bool hasIcon;
        double answerAt;
        double spinnerAt;
        double restoreAt;
    };
    // Touches return 0.3 after the later of the answer and the spinner. Answering at 0.1 or 0.6
    // gives 0.8 + 0.3 = 1.1, and at 1.0 gives 1.3. Without an icon there is no spinner, so
    // answering at 0.2 gives 0.5.
    const Row rows[] = {
        {"answered during the pulse", true, 0.1, 0.8, 1.1},
        {"answered while the spinner is due", true, 0.6, 0.8, 1.1},
        {"answered with the spinner up", true, 1.0, 0.8, 1.3},
        {"no click-animation view", false, 0.2, never, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The banner and clock carry over between rows, so times are taken relative to each row's
        // start.
        spinnerShownAt = restoredAt = never;
        banner.setClickAnimationView(row.hasIcon ? icon : nullptr);
        const double start = clock.now();
        banner.animateForClick();
        EXPECT_FALSE(banner.isUserInteractionEnabled());
        EXPECT_EQ(banner.isAnimatingForClick(), row.hasIcon);
        EXPECT_EQ(icon->layer()->animationForKey(TavoSingleAdView::pulseAnimationKey) != nullptr, row.hasIcon);
        // The scheduled restore stands in for the click's answer.
        RunLoop::performAfterDelay(row.answerAt, [this] { banner.restoreAdAfterClickAnimation(); });
        watch(start + 2);
        if (row.spinnerAt == never)
            EXPECT_EQ(spinnerShownAt, never);
        else
            EXPECT_NEAR(spinnerShownAt - start, row.spinnerAt, 0.011);
        EXPECT_NEAR(restoredAt - start, row.restoreAt, 0.011);
        EXPECT_FALSE(banner.spinner()) << "gone with the restore";
        EXPECT_FALSE(icon->layer()->animationForKey(TavoSingleAdView::pulseAnimationKey));
        // Only the icon stays in the banner, with nothing inside the icon.
        EXPECT_EQ(icon->subviews().size() + banner.subviews().size(), 1u) << "no spinner left behind";
    }
}

TEST_F(TavoSingleAdViewTest, TheSpinnerSitsWhereTheIconWasAndASecondRestoreReplacesTheFirst)
{
    banner.animateForClick();
    // Just past the spinner's 0.8.
    watch(0.85);
    ASSERT_TRUE(banner.spinner());
    EXPECT_EQ(banner.spinner()->superview(), &banner);
    EXPECT_EQ(banner.spinner()->center(), icon->frame().center());
    EXPECT_EQ(banner.spinner()->style(), ActivityIndicatorView::Style::White);
    EXPECT_TRUE(banner.spinner()->isAnimating());

    // Delays are taken from the current time so the calls land at 1.0 and 1.2. Restoring at 1.5
    // (1.2 + 0.3) rather than 1.3 shows the second call replaced the first.
    RunLoop::performAfterDelay(1.0 - clock.now(), [this] { banner.restoreAdAfterClickAnimation(); });
    RunLoop::performAfterDelay(1.2 - clock.now(), [this] { banner.restoreAdAfterClickAnimation(); });
    watch(2);
    EXPECT_NEAR(restoredAt, 1.5, 0.011);
}

TEST_F(TavoSingleAdViewTest, ThePulseBlowsTheIconUpThenShrinksItToNothingUntilItIsRemoved)
{
    banner.animateForClick();
    // Element (0, 0) of the transform is the x scale.
    auto scaleAt = [&](double time) { return icon->layer()->presentationAt(time).transform(0, 0); };
    EXPECT_NEAR(scaleAt(0), 1.0, 1e-6);
    EXPECT_NEAR(scaleAt(0.2), 1.4, 1e-6);
    // keyTimes 0, 0.4 and 1 over 0.5 s put 1.4 at 0.2 s and 0.001 at 0.5 s. Halfway between them,
    // at 0.35 s, the scale is (1.4 + 0.001) / 2 = 0.7005.
    EXPECT_NEAR(scaleAt(0.35), 0.7005, 1e-3);
    EXPECT_NEAR(scaleAt(0.5), 0.001, 1e-6);
    // Not removed on completion and filled forwards, so the last value holds.
    EXPECT_NEAR(scaleAt(60), 0.001, 1e-6) << "held at the end";
    auto pulse = std::dynamic_pointer_cast<const KeyframeAnimation>(
        icon->layer()->animationForKey(TavoSingleAdView::pulseAnimationKey));
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath(), "transform");
    EXPECT_THAT(pulse->keyTimes(), ElementsAre(0.0, 0.4, 1.0));
    EXPECT_EQ(pulse->duration(), 0.5);
    EXPECT_FALSE(pulse->isRemovedOnCompletion());
    EXPECT_EQ(pulse->fillMode(), MediaTiming::FillMode::Forwards);
}

TEST_F(TavoSingleAdViewTest, AViewThatGoesTakesItsTimersWithIt)
{
    auto doomed = std::make_unique<TavoSingleAdView>(QRectF(0, 0, 320, 44));
    doomed->setClickAnimationView(doomed->addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10))));
    doomed->animateForClick();
    // 0.6 is before the spinner's 0.8, so that timer and the restore's are both pending.
    // Destroying the view must cancel them, and advancing afterwards must fire nothing.
    clock.advance(0.6); // the spinner timer is pending
    doomed->restoreAdAfterClickAnimation();
    ASSERT_GT(clock.pendingCount(), 0u);
    doomed.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(2);
}

TEST_F(TavoSingleAdViewTest, TheHighlightIsAddedOnceOnTopAndRemoved)
{
    // Set twice: the two subviews are the icon and a single highlight.
    banner.setTouched(true);
    banner.setTouched(true);
    ASSERT_EQ(banner.subviews().size(), 2u);
    View* highlight = banner.subviews().back();
    EXPECT_EQ(highlight->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(highlight->backgroundColor(), Color::colorWithWhite(0.5, 0.5));
    EXPECT_FALSE(highlight->isUserInteractionEnabled());
    banner.setTouched(false);
    EXPECT_EQ(banner.subviews(), std::vector<View*>{icon});
    banner.setTouched(true);
    EXPECT_EQ(banner.subviews().back(), highlight) << "made once, shown again";
}

TEST_F(TavoSingleAdViewTest, TouchRecordsArePhaseRoundedPositionAndTime)
{
    Window window(QRectF(0, 0, 320, 480));
    View* inView = window.addSubview(std::make_unique<View>(QRectF(0, 436, 320, 44)));
    struct Row {
        QPointF screenPoint;
        bool isEnd;
        double time;
        QString record;
    };
    // Records read "phase,x,y,time", with 1 for an end and 0 otherwise. Positions are in the
    // view's rounded coordinates: screen (12.6, 466.2) less the view's y of 436 gives 13,30, and a
    // point above the view goes negative. Times have six decimals, so 1/3 becomes 0.333333.
    const Row rows[] = {
        {{12.6, 466.2}, true, 2.5, "1,13,30,2.500000"},
        {{0.4, 479.6}, false, 0, "0,0,44,0.000000"},
        {{319, 400}, true, 1.0 / 3, "1,319,-36,0.333333"},
    };
    // Records are appended, so the existing entry stays first.
    QStringList history{"kept"};
    for (const Row& row : rows) {
        Touch touch(inView, &window, row.screenPoint, 0);
        TavoSingleAdView::recordTouch(touch, row.isEnd, *inView, row.time, history);
    }
    EXPECT_THAT(history, ElementsAre("kept", rows[0].record, rows[1].record, rows[2].record));
}

} // namespace
