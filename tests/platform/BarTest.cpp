/*
 * Tests toolbar and navigation bar layout and touch handling. The toolbar cases pass items to
 * setItems and compare itemRects with rectangles worked out from the edge inset, the fixed button
 * widths and the share of free width each flexible space gets. The touch fixture puts a toolbar
 * with a left and a right button into a key window, sends touches through Application::sendTouch,
 * and records which item actions run. The navigation bar test checks that the title stays centred
 * and clear of the left button, and that the button takes taps.
 */
#include "platform/view/Application.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/Toolbar.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing;

namespace {
// Builds a Refresh system item but forces its width, so the layout cases rest on known widths
// instead of the glyph's own size.
std::shared_ptr<BarButtonItem> fixedItem(double width, BarButtonItem::Action action = {})
{
    auto item = BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Refresh, std::move(action));
    item->setWidth(width);
    return item;
}

TEST(Toolbar, FlexibleSpacesShareTheFreeWidthAndButtonsWithoutThemAreCentred)
{
    const auto flexible = BarButtonItem::flexibleSpace();
    struct Case {
        int line;
        std::vector<std::shared_ptr<BarButtonItem>> items;
        std::vector<QRectF> rects;
    };
    // Worked numbers: the 218 points are split 109 per space, giving x = 6, 36, 145, 175 and 284,
    // and 284 + 30 = 314 = 320 - 6. Two buttons with their gap take 70 points, so (320 - 70) / 2 =
    // 125 and 125 + 40 = 165. One space gets 320 - 12 - 40 - 50 = 218, so the last button starts
    // at 264. Two 200-point buttons exceed the 308 usable points, so the space gets width 0 at x =
    // 206.
    const Case cases[] = {
        // The browser's shape: one flexible space item between every two
        // buttons; 320 - 2 x 6 inset - 3 x 30 leaves 218 for two spaces.
        {__LINE__, {fixedItem(30), flexible, fixedItem(30), flexible, fixedItem(30)},
         {{6, 0, 30, 44}, {36, 0, 109, 44}, {145, 0, 30, 44}, {175, 0, 109, 44}, {284, 0, 30, 44}}},
        // Without flexible space two buttons keep a 10 point gap, centred.
        {__LINE__, {fixedItem(30), fixedItem(30)}, {{125, 0, 30, 44}, {165, 0, 30, 44}}},
        // A single flexible space pushes the last button to the right end.
        {__LINE__, {fixedItem(40), flexible, fixedItem(50)}, {{6, 0, 40, 44}, {46, 0, 218, 44}, {264, 0, 50, 44}}},
        // Buttons wider than the bar leave the spaces empty, never negative.
        {__LINE__, {fixedItem(200), flexible, fixedItem(200)}, {{6, 0, 200, 44}, {206, 0, 0, 44}, {206, 0, 200, 44}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a fresh toolbar. Its y of 436 does not show in itemRects, which start at
        // y = 0, so the rects are in the bar's own coordinates.
        Toolbar toolbar(QRectF(0, 436, 320, 44));
        toolbar.setItems(c.items);
        EXPECT_THAT(toolbar.itemRects(), ElementsAreArray(c.rects));
    }
}

TEST(Toolbar, AGlyphItemTakesItsOwnWidthAndTheLayoutFollowsAResize)
{
    Toolbar toolbar(QRectF(0, 0, 320, 44));
    // Glyph items get no forced width, so the test only asks for a positive width on the left item
    // and checks that the right item ends one inset from the edge.
    toolbar.setItems({BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Stop), BarButtonItem::flexibleSpace(),
                      BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Action)});
    const std::vector<QRectF> before = toolbar.itemRects();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_GT(before[0].width(), 0);
    EXPECT_DOUBLE_EQ(before[2].right(), 320 - Toolbar::edgeInset);
    // setFrame alone must redo the layout: the right item moves to 480 - inset, and its height
    // follows the new 32-point bar.
    toolbar.setFrame(QRectF(0, 0, 480, 32));
    EXPECT_DOUBLE_EQ(toolbar.itemRects()[2].right(), 480 - Toolbar::edgeInset);
    EXPECT_DOUBLE_EQ(toolbar.itemRects()[2].height(), 32);
}

class BarTouchTest : public Test {
protected:
    BarTouchTest()
    {
        // The window is made key and visible before any touch is sent. The toolbar fills its
        // bottom strip, 436 + 44 = 480.
        window.makeKeyAndVisible();
        toolbar = window.addSubview(std::make_unique<Toolbar>(QRectF(0, 436, 320, 44)));
        left = fixedItem(30, [this](BarButtonItem&) { taps.push_back("left"); });
        right = fixedItem(30, [this](BarButtonItem&) { taps.push_back("right"); });
        toolbar->setItems({left, BarButtonItem::flexibleSpace(), right});
    }

    // Every touch uses finger id 1, so successive Began, Moved, Ended and Cancelled calls form one
    // continuing touch.
    void touch(Touch::Phase phase, QPointF point) { Application::sharedApplication().sendTouch(1, phase, point); }
    void tap(QPointF point)
    {
        touch(Touch::Phase::Began, point);
        touch(Touch::Phase::Ended, point);
    }

    Window window{QRectF(0, 0, 320, 480)};
    Toolbar* toolbar = nullptr;
    std::shared_ptr<BarButtonItem> left, right;
    std::vector<std::string> taps;
};

TEST_F(BarTouchTest, ADisabledItemIgnoresATapAndAnEnabledOneFiresOnce)
{
    // y = 458 lies inside the bar (436 to 480). x = 21 lies inside the left button (6 to 36), and
    // x = 299 inside the right button (284 to 314).
    const QPointF onLeft(21, 458), onRight(299, 458);
    left->setEnabled(false);
    tap(onLeft);
    EXPECT_THAT(taps, IsEmpty()) << "a disabled item takes no taps";
    // The right tap happens while the left item is disabled and the left tap comes after it is
    // enabled again, so the expected order is right, then left.
    tap(onRight);
    left->setEnabled(true);
    tap(onLeft);
    EXPECT_THAT(taps, ElementsAre("right", "left"));
}

TEST_F(BarTouchTest, OnlyATouchThatEndsOnTheItemItBeganOnFires)
{
    const QPointF onLeft(21, 458), onRight(299, 458), onSpace(160, 458);
    // Four gestures are sent and only the last may fire: a drag from left to right ending on
    // right, a tap on the flexible space, a cancelled touch on right, and a touch that leaves
    // right and comes back before ending.
    touch(Touch::Phase::Began, onLeft);
    touch(Touch::Phase::Moved, onRight);
    touch(Touch::Phase::Ended, onRight);
    tap(onSpace);
    touch(Touch::Phase::Began, onRight);
    touch(Touch::Phase::Cancelled, onRight);
    // A finger that leaves and comes back still chooses the item.
    touch(Touch::Phase::Began, onRight);
    touch(Touch::Phase::Moved, onSpace);
    touch(Touch::Phase::Moved, onRight);
    touch(Touch::Phase::Ended, onRight);
    EXPECT_THAT(taps, ElementsAre("right"));
}

TEST_F(BarTouchTest, AnItemDisabledWhileTheFingerIsDownDoesNotFire)
{
    const QPointF onLeft(21, 458);
    touch(Touch::Phase::Began, onLeft);
    // The item is disabled between Began and Ended, so the state when the touch ends must count,
    // not only the state when it began.
    left->setEnabled(false);
    touch(Touch::Phase::Ended, onLeft);
    EXPECT_THAT(taps, IsEmpty());
}

TEST(NavigationBar, TheTitleIsCentredClearOfTheLeftButtonWhichTakesTaps)
{
    Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    auto* bar = window.addSubview(std::make_unique<NavigationBar>(QRectF(0, 0, 320, 44)));
    int done = 0;
    auto item = std::make_shared<NavigationItem>(QStringLiteral("Short"));
    item->setLeftBarButtonItem(
        BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Done, [&](BarButtonItem&) { ++done; }));
    bar->setItems({item});

    const QRectF title = bar->titleRect();
    // The title's centre must lie within half a point of the bar's centre at x = 160, while its
    // left edge stays right of the button.
    EXPECT_NEAR(title.center().x(), 160, 0.5);
    const QRectF button = bar->itemRects().at(0);
    EXPECT_GT(title.left(), button.right());

    // A title too long for the bar is cut, and stays clear of the button on both sides.
    item->setTitle(QString(60, QLatin1Char('W')));
    EXPECT_GT(bar->titleRect().left(), button.right());
    // This bound mirrors the button: a centred title that stays clear of a left button ending at b
    // must end before 320 - b, with half a point of slack.
    EXPECT_LT(bar->titleRect().right(), 320 - button.right() + 0.5);

    // The touch goes to the button's centre in window coordinates, which match the bar's because
    // the bar sits at the window's origin.
    Application::sharedApplication().sendTouch(1, Touch::Phase::Began, button.center());
    Application::sharedApplication().sendTouch(1, Touch::Phase::Ended, button.center());
    EXPECT_EQ(done, 1);
}
} // namespace
