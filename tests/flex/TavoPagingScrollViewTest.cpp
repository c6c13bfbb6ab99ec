/*
 * Tests a paging scroll view that sits in an ad container inside a key window, driving it with
 * synthetic touches and a manual clock. The fixture builds three 320-point pages, each holding one
 * plain view. The tests either scroll the pages directly or drag them. They then read the page
 * control's current page, the stored scrolls as "page,time" strings and the container's click
 * data. settle() moves the clock past the settle duration and drains posted work, so a released
 * drag finishes snapping before any offset is checked.
 */
#include "json/CJSONSerializer.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/Window.h"
#include "service/QtPrinters.h"
#include "support/ManualClockFixture.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/flex/TavoPagingScrollView.h"
#include "tavo/flex/TavoPlainView.h"

#include <QImage>

using namespace testing;

namespace {

// A container filled by a pages element of three 320-point pages, each
// with a plain view on it, in a window.
class TavoPagingScrollViewTest : public ManualClockTest {
protected:
    TavoPagingScrollViewTest()
    {
        window.makeKeyAndVisible();
        // The container must exist before makePages runs, because makePages hands it to
        // setNumberOfPages and setContainerView.
        container = window.addSubview(std::make_unique<TavoFlexAdContainerView>(QRectF(0, 0, 320, 44)));
        container->setTouchableArea(container->bounds());
        pages = container->addSubview(makePages(3, 0));
    }
    // Moving the container out of the window into a local destroys it at the end of this body,
    // while the window member still exists.
    ~TavoPagingScrollViewTest() override { std::unique_ptr<View> gone = container->removeFromSuperview(); }

    std::unique_ptr<TavoPagingScrollView> makePages(unsigned count, unsigned initialPage)
    {
        auto made = std::make_unique<TavoPagingScrollView>(QRectF(0, 0, 320, 44), initialPage);
        made->setNumberOfPages(count, container);
        for (unsigned page = 0; page < count; ++page)
            made->addContentSubview(std::make_unique<TavoPlainView>(QRectF(20, 4, 280, 36)), page);
        made->setContainerView(container);
        return made;
    }
    void touch(Touch::Phase phase, QPointF point) { Application::sharedApplication().sendTouch(7, phase, point); }
    void drag(double fromX, double toX)
    {
        touch(Touch::Phase::Began, {fromX, 20});
        // Four equal moves fall between began and ended: from 250 to 70 they land at 205, 160, 115
        // and 70.
        for (int step = 1; step <= 4; ++step)
            touch(Touch::Phase::Moved, {fromX + (toX - fromX) * step / 4, 20});
        touch(Touch::Phase::Ended, {toX, 20});
    }
    void settle()
    {
        clock.advance(ScrollView::settleDuration + 0.1);
        RunLoop::drainPosted();
    }
    QString history() const
    {
        // "nothing" tells an absent history apart from an empty one, which serializes as "[]".
        return pages->userInteractionHistory() ? CJSONSerializer::serializer().serializeObject(*pages->userInteractionHistory())
                                               : QStringLiteral("nothing");
    }

    Window window{QRectF(0, 0, 320, 480)};
    TavoFlexAdContainerView* container = nullptr;
    TavoPagingScrollView* pages = nullptr;
};

TEST_F(TavoPagingScrollViewTest, ThePageChangesOnceTheContentHasMovedHalfAPage)
{
    EXPECT_EQ(pages->uiTag(), QStringLiteral("scroll"));
    EXPECT_EQ(history(), "[]") << "never scrolled: an empty list";
    EXPECT_EQ(pages->scrollView()->contentSize(), QSizeF(960, 44));
    EXPECT_EQ(pages->touchForwardingView()->subviews().at(2)->frame(), QRectF(660, 4, 280, 36));
    struct Row {
        double pages;
        int page;
    };
    // At 320 points a page, the page flips at half a page: 0.49 gives offset 156.8 and page 0, 0.5
    // gives 160 and page 1, and 1.5 gives 480 and page 2. Each change stores one scroll, stamped
    // with the unmoved clock.
    const Row rows[] = {{0.49, 0}, {0.5, 1}, {1.49, 1}, {1.5, 2}, {0.2, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pages);
        pages->scrollView()->setContentOffset({row.pages * 320, 0});
        EXPECT_EQ(pages->pageControl()->currentPage(), row.page);
    }
    EXPECT_THAT(pages->storedScrolls(), ElementsAre("1,0.000000", "2,0.000000", "0,0.000000"));
}

TEST_F(TavoPagingScrollViewTest, DraggingToTheSecondPageAndBackRecordsBothPagesWithTheirTimes)
{
    (void)container->renderToImage(); // the first draw
    EXPECT_EQ(pages->pageControl()->alpha(), TavoPagingScrollView::pageControlAlpha) << "fading from 1";
    clock.advance(1);
    drag(250, 70);
    EXPECT_EQ(pages->pageControl()->alpha(), TavoPagingScrollView::pageControlAlpha) << "fading after the drag";
    settle();
    EXPECT_EQ(pages->scrollView()->contentOffset(), QPointF(320, 0));
    clock.advance(1.6);
    drag(70, 250);
    settle();
    EXPECT_EQ(pages->scrollView()->contentOffset(), QPointF(0, 0));
    // Each drag is stored with the clock at its start: 1 for the first, and 3 for the second,
    // after the first settle and 1.6 more seconds.
    EXPECT_THAT(pages->storedScrolls(), ElementsAre("1,1.000000", "0,3.000000"));
    // The drags were taken from the page content: the container saw each
    // touch begin and then cancelled, so nothing clicked.
    EXPECT_TRUE(container->isUserInteractionEnabled());
    EXPECT_FALSE(container->isTouched());
    EXPECT_EQ(CJSONSerializer::serializer().serializeObject(container->clickData()),
              R"({"interactions":{"container":{"touches":["0,250,20,1.000000","0,70,20,3.000000"]},)"
              R"("scroll":["1,1.000000","0,3.000000"]}})");
}

TEST_F(TavoPagingScrollViewTest, ATapOnAPageReachesTheContainerAndClicks)
{
    (void)container->renderToImage();
    clock.advance(1);
    // A touch that never moves is left to the container, which marks itself touched and records an
    // interaction but stores no scroll.
    touch(Touch::Phase::Began, {100, 20});
    EXPECT_TRUE(container->isTouched());
    touch(Touch::Phase::Ended, {100, 20});
    EXPECT_EQ(container->userInteractionHistory().has_value(), true);
    EXPECT_THAT(pages->storedScrolls(), IsEmpty());
}

TEST_F(TavoPagingScrollViewTest, TheFirstDrawShowsTheInitialPage)
{
    std::unique_ptr<View> gone = pages->removeFromSuperview();
    pages = container->addSubview(makePages(3, 2));
    EXPECT_EQ(pages->pageControl()->currentPage(), 2);
    (void)container->renderToImage();
    // The first draw moves the content to the initial page: 2 × 320 = 640.
    EXPECT_EQ(pages->scrollView()->contentOffset(), QPointF(640, 0));
    EXPECT_THAT(pages->storedScrolls(), IsEmpty()) << "already the page control's page";
}

TEST_F(TavoPagingScrollViewTest, OnePageHidesThePageControl)
{
    struct Row {
        unsigned pages;
        bool dots;
    };
    // Counting pixels with nonzero alpha in the page control's image tells drawn dots from none;
    // only the two-page row expects any.
    for (const Row row : {Row{1, false}, Row{2, true}, Row{0, false}}) {
        SCOPED_TRACE(row.pages);
        // Each row replaces the pages, so the old view is removed first and destroyed at the end
        // of the iteration.
        std::unique_ptr<View> gone = pages->removeFromSuperview();
        pages = container->addSubview(makePages(row.pages, 0));
        const QImage image = pages->pageControl()->renderToImage();
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        }
        EXPECT_EQ(drawn > 0, row.dots);
    }
}

} // namespace
