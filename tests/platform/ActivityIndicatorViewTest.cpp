/*
 * Checks that the spinner drives its layer's ticking only while it animates inside a view tree,
 * turns clockwise on screen, hides while stopped, and draws each style at its size and colour.
 * Time comes from the manual clock, so a quarter of turnDuration gives an exact quarter turn to
 * inspect.
 */
#include "platform/view/ActivityIndicatorView.h"
#include "platform/animation/DisplayLink.h"
#include "support/ManualClockFixture.h"

#include <QImage>

using Style = ActivityIndicatorView::Style;

namespace {

class ActivityIndicatorViewTest : public ManualClockTest {
protected:
    // The tree the spinner is attached to; being in it is what lets the layer tick.
    View root{QRectF(0, 0, 100, 100)};
};

TEST_F(ActivityIndicatorViewTest, ItTurnsOnlyWhileAnimatingInAViewTree)
{
    auto* spinner = root.addSubview(std::make_unique<ActivityIndicatorView>(Style::Gray));
    // The Gray style is 20 by 20.
    EXPECT_EQ(spinner->bounds().size(), QSizeF(20, 20));
    EXPECT_TRUE(spinner->isHidden()) << "hidden while stopped";
    EXPECT_FALSE(spinner->isUserInteractionEnabled());

    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->layer()->isTicking());
    clock.advance(ActivityIndicatorView::turnDuration / 4);
    const QMatrix4x4 quarterTurn = spinner->layer()->presentation().transform;
    // A quarter turn maps the x unit vector to y ≈ 1, which the test counts as clockwise, with y
    // growing down the screen.
    EXPECT_NEAR(quarterTurn.map(QVector3D(1, 0, 0)).y(), 1.0, 1e-3) << "clockwise on screen";

    // Out of the tree it costs nothing; back in, it turns again.
    std::unique_ptr<View> detached = spinner->removeFromSuperview();
    // Detached, the spinner keeps animating but its layer stops ticking, and it starts again on
    // being added back.
    EXPECT_FALSE(spinner->layer()->isTicking());
    root.addSubview(std::move(detached));
    EXPECT_TRUE(spinner->layer()->isTicking());

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->layer()->isTicking());
    // No display link is left running anywhere.
    EXPECT_EQ(DisplayLink::runningCount(), 0u);
}

TEST_F(ActivityIndicatorViewTest, StylesSetSizeAndColour)
{
    EXPECT_EQ(ActivityIndicatorView(Style::WhiteLarge).bounds().size(), QSizeF(37, 37));
    for (const auto& [style, expected] : {std::pair{Style::White, QColor(Qt::white)}, std::pair{Style::Gray, QColor(127, 127, 127)}}) {
        ActivityIndicatorView spinner(style);
        // A stopped spinner hides by default, so hiding is turned off to be able to render it.
        spinner.setHidesWhenStopped(false);
        EXPECT_FALSE(spinner.isHidden());
        const QImage image = spinner.renderToImage();
        // The brightest spoke points up from the centre.
        const QColor top = image.pixelColor(10, 3);
        EXPECT_GT(top.alpha(), 200);
        EXPECT_NEAR(top.red(), expected.red(), 3);
        EXPECT_NEAR(top.green(), expected.green(), 3);
        EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0) << "the middle is empty";
    }
}

} // namespace
