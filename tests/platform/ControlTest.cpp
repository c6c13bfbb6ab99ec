/*
 * Tests the Button control's touch tracking, event delivery, response to being disabled or hidden,
 * and rendering. The fixture places an 80 x 40 button at (100, 100) in a key window and registers
 * one target per control event, each recording a name. Each touch test then compares the recorded
 * sequence, with all touches sent through Application::sendTouch using one finger id. The
 * rendering tests draw the button to an image and read pixels to check the pressed background and
 * the title's colour and position.
 */
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/graphics/Image.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>

#include <string>
#include <vector>

using namespace testing;

namespace {
class ButtonTest : public Test {
protected:
    ButtonTest()
    {
        window.makeKeyAndVisible();
        button = window.addSubview(std::make_unique<Button>(QRectF(100, 100, 80, 40)));
        // Each target also checks that the sender is the fixture's button, so an event delivered
        // with the wrong sender fails where it happens.
        const std::pair<Control::ControlEvent, std::string> names[] = {
            {Control::TouchDown, "down"},          {Control::TouchUpInside, "up inside"},
            {Control::TouchUpOutside, "up outside"}, {Control::TouchCancel, "cancel"},
            {Control::TouchDragExit, "exit"},      {Control::TouchDragEnter, "enter"},
        };
        for (const auto& [event, name] : names)
            button->addTarget([this, name = name](Control& sender) {
                EXPECT_EQ(&sender, button);
                events.push_back(name);
            }, event);
    }

    void touch(Touch::Phase phase, QPointF point) { Application::sharedApplication().sendTouch(1, phase, point); }

    Window window{QRectF(0, 0, 320, 480)};
    Button* button = nullptr;
    std::vector<std::string> events;
};
}

TEST_F(ButtonTest, TouchUpInsideFiresItsActionAndHighlightsWhileInside)
{
    // (110, 110) lies inside the frame, which spans 100 to 180 by 100 to 140. (300, 300) lies
    // outside and gives exit, and coming back to (150, 120) gives enter.
    touch(Touch::Phase::Began, QPointF(110, 110));
    EXPECT_TRUE(button->isHighlighted());
    touch(Touch::Phase::Moved, QPointF(300, 300));
    EXPECT_FALSE(button->isHighlighted()) << "the finger left the button";
    touch(Touch::Phase::Moved, QPointF(150, 120));
    EXPECT_TRUE(button->isHighlighted());
    touch(Touch::Phase::Ended, QPointF(150, 120));
    // Highlighting ends when the touch ends, even though the finger is still inside.
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_THAT(events, ElementsAre("down", "exit", "enter", "up inside"));
}

TEST_F(ButtonTest, EndingOutsideOrCancelledFiresNoUpInside)
{
    touch(Touch::Phase::Began, QPointF(110, 110));
    // (10, 10) lies outside the frame, so ending there sends up outside instead of up inside. The
    // cancelled touch sends cancel and leaves the button not tracking.
    touch(Touch::Phase::Ended, QPointF(10, 10));
    touch(Touch::Phase::Began, QPointF(110, 110));
    touch(Touch::Phase::Cancelled, QPointF(110, 110));
    EXPECT_THAT(events, ElementsAre("down", "up outside", "down", "cancel"));
    EXPECT_FALSE(button->isTracking());
}

TEST_F(ButtonTest, DisabledHiddenOrNonInteractiveButtonFiresNothing)
{
    // Each of the three blocks blocks touches by one condition and restores the previous one
    // first, so only one condition holds at a time, and none of them may let even touch down
    // through.
    button->setEnabled(false);
    touch(Touch::Phase::Began, QPointF(110, 110));
    touch(Touch::Phase::Ended, QPointF(110, 110));
    button->setEnabled(true);
    button->setHidden(true);
    touch(Touch::Phase::Began, QPointF(110, 110));
    touch(Touch::Phase::Ended, QPointF(110, 110));
    button->setHidden(false);
    button->setUserInteractionEnabled(false);
    touch(Touch::Phase::Began, QPointF(110, 110));
    touch(Touch::Phase::Ended, QPointF(110, 110));
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(ButtonTest, AnActionMayRemoveTheButton)
{
    // The QPointer becomes null once the button is destroyed, so the test can see the removal
    // without dereferencing the raw pointer.
    QPointer<Button> watched = button;
    // The return value of removeFromSuperview is discarded; the null check below expects the
    // button to be destroyed by the removal during its own up-inside delivery.
    button->addTarget([this](Control&) { (void)button->removeFromSuperview(); }, Control::TouchUpInside);
    touch(Touch::Phase::Began, QPointF(110, 110));
    touch(Touch::Phase::Ended, QPointF(110, 110));
    EXPECT_TRUE(watched.isNull());
    EXPECT_THAT(events, ElementsAre("down", "up inside"));
}

TEST_F(ButtonTest, PressedLookDarkensUnlessAPressedImageIsGiven)
{
    QImage tile(80, 40, QImage::Format_ARGB32);
    tile.fill(QColor(0, 200, 0));
    button->setBackgroundImage(Image(tile));
    button->setTitle("Boing");
    // The pixel at (2, 2) lies in the corner, clear of the centred title, so it shows only the
    // background.
    EXPECT_EQ(button->renderToImage().pixelColor(2, 2), QColor(0, 200, 0));

    button->setHighlighted(true);
    const QColor pressed = button->renderToImage().pixelColor(2, 2);
    // With no highlighted image set, the pressed look must darken the tile's green of 200 below
    // 150 and keep the pixel opaque.
    EXPECT_LT(pressed.green(), 150);
    EXPECT_EQ(pressed.alpha(), 255);

    tile.fill(QColor(0, 0, 200));
    // A highlighted background replaces the darkening: the corner shows that image's blue
    // unchanged.
    button->setBackgroundImage(Image(tile), Control::Highlighted);
    EXPECT_EQ(button->renderToImage().pixelColor(2, 2), QColor(0, 0, 200));
    EXPECT_EQ(button->currentTitle(), "Boing") << "titles fall back to the normal state's";
}

TEST_F(ButtonTest, TitleIsDrawnCentredInItsColour)
{
    button->setTitle("Boing");
    button->setTitleColor(Color::colorWithRed(1, 1, 0, 1));
    const QImage image = button->renderToImage();
    // left starts at the image width and right at 0, so the first yellow pixel found sets both.
    int left = image.width();
    int right = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pure yellow pixels count, which leaves out antialiased edge
            // pixels.
            if (pixel.alpha() == 255 && pixel.red() == 255 && pixel.green() == 255 && pixel.blue() == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right) << "yellow text drawn";
    // The midpoint of the yellow extent must lie within 3 pixels of x = 40, the centre of the
    // 80-point-wide button.
    EXPECT_NEAR((left + right) / 2.0, 40, 3);
}
