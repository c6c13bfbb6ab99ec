/*
 * Tests a paging ScrollView: the offset moves content in rendering and hit testing, bad offsets
 * and sizes are bounded, drags are taken from content and settle on whole pages, and animated
 * offsets follow the manual clock. DelegateLog writes each delegate callback as a string holding
 * the whole-point x offset, so a test compares the full sequence at once. The fixture drives
 * touches through Application::sendTouch and uses ManualClockTest's clock. settle() advances the
 * clock and drains posted run-loop work so that end callbacks arrive. PageControl's dots and page
 * clamping are checked at the end.
 */
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/PageControl.h"
#include "platform/view/ScrollView.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/Window.h"
#include "support/ManualClockFixture.h"

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

using namespace testing;

namespace {

// Notes what the scroll view tells, with the offset at that moment.
class DelegateLog : public ScrollViewDelegate {
public:
    // Counts every scroll report and keeps whether the view was decelerating at the latest one.
    void scrollViewDidScroll(ScrollView& view) override { ++scrolls; lastScrollDecelerating = view.isDecelerating(); }
    void scrollViewDidEndDragging(ScrollView& view, bool willDecelerate) override
    {
        // int() truncates the offset, so 199.7 would be logged as 199.
        events.push_back(std::string("end drag at ") + std::to_string(int(view.contentOffset().x()))
                         + (willDecelerate ? ", moving on" : ", at rest"));
    }
    void scrollViewDidEndDecelerating(ScrollView& view) override
    {
        events.push_back("rest at " + std::to_string(int(view.contentOffset().x())));
    }
    void scrollViewDidEndScrollingAnimation(ScrollView& view) override
    {
        events.push_back("animation end at " + std::to_string(int(view.contentOffset().x())));
    }

    int scrolls = 0;
    bool lastScrollDecelerating = false;
    std::vector<std::string> events;
};

// A paging scroll view of three 320-point pages with a view on each, in a window.
class ScrollViewTest : public ManualClockTest {
protected:
    // The content views start at x 10, 330 and 650 and are each 300 wide, leaving 20-point gaps at
    // the page edges. A 960-point content size on a 320-point view gives offsets from 0 to 640.
    ScrollViewTest()
    {
        window.makeKeyAndVisible();
        scroller = window.addSubview(std::make_unique<ScrollView>(QRectF(0, 0, 320, 44)));
        scroller->setContentSize(QSizeF(960, 44));
        scroller->setPagingEnabled(true);
        scroller->setDelegate(&log);
        for (int page = 0; page < 3; ++page)
            content.push_back(scroller->addSubview(std::make_unique<View>(QRectF(page * 320 + 10, 2, 300, 40))));
    }
    // The window owns the scroller, and log is declared after the window, so log is destroyed
    // first. Removing the scroller here destroys it while log, its delegate, is still alive.
    ~ScrollViewTest() override { std::unique_ptr<View> gone = scroller->removeFromSuperview(); }

    // Every touch uses id 3 at y 20, inside the scroller's 44-point height.
    void touch(Touch::Phase phase, double x) { Application::sharedApplication().sendTouch(3, phase, {x, 20}); }
    // The last point is sent as a move and then as the end. For example {300, 250, 100} sends
    // Began 300, Moved 250, Moved 100 and Ended 100.
    void drag(std::initializer_list<double> xs)
    {
        const std::vector<double> points(xs);
        touch(Touch::Phase::Began, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            touch(Touch::Phase::Moved, points[i]);
        touch(Touch::Phase::Ended, points.back());
    }
    void settle()
    {
        // The extra 0.05 s carries the clock past the end of any settle animation, and draining
        // then runs the callbacks that were posted.
        clock.advance(ScrollView::settleDuration + 0.05);
        RunLoop::drainPosted();
    }

    Window window{QRectF(0, 0, 320, 480)};
    DelegateLog log;
    ScrollView* scroller = nullptr;
    std::vector<View*> content;
};

TEST_F(ScrollViewTest, TheOffsetMovesTheContentAndTouchesFindIt)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int page = 0; page < 3; ++page)
        content[page]->setBackgroundColor(Color::fromQColor(colours[page]));
    // At offset 320, window x 100 is content x 420, on page 1 (330 to 630, green). Window x 5 is
    // content x 325, in the gap before page 1. Page 1's origin (330, 2) shows at window (10, 2).
    scroller->setContentOffset({320, 0});
    EXPECT_EQ(log.scrolls, 1);
    const QImage shown = window.renderToImage();
    EXPECT_EQ(shown.pixelColor(100, 20), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(5, 20).alpha(), 0) << "between the pages";
    EXPECT_EQ(window.hitTest({100, 20}), content[1]);
    EXPECT_EQ(content[1]->convertPointToView({0, 0}, nullptr), QPointF(10, 2));
    scroller->setContentOffset({320, 0});
    EXPECT_EQ(log.scrolls, 1) << "no move, no report";
    // A NaN x becomes 0. A NaN width becomes 0, and a height of 1e12 is cut to
    // maximumContentExtent.
    scroller->setContentOffset({std::nan(""), 0});
    EXPECT_EQ(scroller->contentOffset(), QPointF(0, 0));
    scroller->setContentSize(QSizeF(std::nan(""), 1e12));
    EXPECT_EQ(scroller->contentSize(), QSizeF(0, ScrollView::maximumContentExtent));
}

TEST_F(ScrollViewTest, ADragOnContentIsTakenOverAndPagingSettlesOnAWholePage)
{
    struct Row {
        const char* name;
        std::initializer_list<double> xs;
        double from;
        std::vector<std::string> events;
        double restsAt;
    };
    // Each drag moves the offset by the finger's travel. 300 to 100 from 0 gives 200, past half a
    // page, so the view rests at 320. A drag of only 40 still goes on to the next page when
    // released while moving forward. 300 to 100 and back to 150 gives 150 while moving back, so
    // the view rests at 0. At either end the offset cannot move, so the drag ends at rest.
    const Row rows[] = {
        {"over half a page", {300, 250, 100}, 0, {"end drag at 200, moving on", "rest at 320"}, 320},
        {"a short flick goes on to the next page", {300, 280, 260}, 0, {"end drag at 40, moving on", "rest at 320"}, 320},
        {"turned back at the end", {300, 200, 100, 150}, 0, {"end drag at 150, moving on", "rest at 0"}, 0},
        {"backwards from the second page", {100, 150, 200}, 320, {"end drag at 220, moving on", "rest at 0"}, 0},
        {"against the first page's edge", {100, 150, 250}, 0, {"end drag at 0, at rest"}, 0},
        {"against the last page's edge", {300, 200, 100}, 640, {"end drag at 640, at rest"}, 640},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scroller->setContentOffset({row.from, 0});
        log.events.clear();
        drag(row.xs);
        EXPECT_FALSE(scroller->isDragging());
        settle();
        EXPECT_EQ(log.events, row.events);
        EXPECT_EQ(scroller->contentOffset(), QPointF(row.restsAt, 0));
        EXPECT_FALSE(scroller->isDecelerating());
    }
}

// Recorder covers page 0's content, so it is the view under every drag in this test.
TEST_F(ScrollViewTest, ContentKeepsATouchThatDoesNotDrag)
{
    struct Recorder : View {
        using View::View;
        void touchesBegan(const TouchSet&, const Event&) override { phases += "began "; }
        void touchesMoved(const TouchSet&, const Event&) override { phases += "moved "; }
        void touchesEnded(const TouchSet&, const Event&) override { phases += "ended "; }
        void touchesCancelled(const TouchSet&, const Event&) override { phases += "cancelled "; }
        std::string phases;
    };
    auto* button = content[0]->addSubview(std::make_unique<Recorder>(QRectF(0, 0, 300, 40)));
    // Moves of 5 and 2 points leave the touch with the content, so it sees both moves and the end.
    drag({100, 105, 102});
    EXPECT_EQ(button->phases, "began moved moved ended ");
    button->phases.clear();
    // By the move to 60 the finger has gone 40 points, and the scroller takes the touch and
    // cancels it for the content. The offset of 60 is the finger's whole travel from 100 to 40,
    // including the part before the takeover.
    drag({100, 105, 60, 40});
    EXPECT_EQ(button->phases, "began moved cancelled ");
    EXPECT_EQ(scroller->contentOffset(), QPointF(60, 0));
}

TEST_F(ScrollViewTest, AnAnimatedOffsetSettlesOnTheClockAndSaysSo)
{
    // Animated: the offset stays at 0 until the clock moves, passes through values between 0 and
    // 640, and gives one animation-end report.
    scroller->setContentOffset({640, 0}, true);
    EXPECT_EQ(scroller->contentOffset(), QPointF(0, 0));
    clock.advance(ScrollView::settleDuration / 2);
    EXPECT_GT(scroller->contentOffset().x(), 0);
    EXPECT_LT(scroller->contentOffset().x(), 640);
    EXPECT_THAT(log.events, IsEmpty());
    settle();
    EXPECT_EQ(scroller->contentOffset(), QPointF(640, 0));
    EXPECT_THAT(log.events, ElementsAre("animation end at 640"));
}

// Counts the pixels with any alpha, so a fully transparent image gives 0.
int drawnPixels(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    return drawn;
}

TEST(PageControlTest, ShowsADotPerPageAndNoneForOnePageWhenAsked)
{
    struct Row {
        int pages;
        bool hidesForSinglePage;
        bool dots;
    };
    // A single page is drawn unless hidesForSinglePage is set, and zero pages draw nothing.
    for (const Row row : {Row{1, true, false}, Row{1, false, true}, Row{0, false, false}, Row{3, true, true}}) {
        SCOPED_TRACE(row.pages);
        PageControl control(QRectF(0, 0, 100, 12));
        control.setHidesForSinglePage(row.hidesForSinglePage);
        control.setNumberOfPages(row.pages);
        EXPECT_EQ(drawnPixels(control.renderToImage()) > 0, row.dots);
    }
    PageControl control(QRectF(0, 0, 100, 12));
    control.setNumberOfPages(3);
    // A current page beyond the last is clamped to 2 of 3. A negative page count leaves page 0.
    control.setCurrentPage(7);
    EXPECT_EQ(control.currentPage(), 2);
    control.setNumberOfPages(-4);
    EXPECT_EQ(control.currentPage(), 0);
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3).width(), 3 * PageControl::dotDiameter + 2 * PageControl::dotSpacing);
    // Far more pages than fit: only the dots that fit are drawn.
    control.setNumberOfPages(100000000);
    control.setCurrentPage(99999999);
    EXPECT_GT(drawnPixels(control.renderToImage()), 0);
}

} // namespace
