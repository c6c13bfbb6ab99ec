/*
 * Drives a landing-page takeover through its whole sequence under a manual clock and checks what
 * each step leaves behind: the backdrop or banner picture, the modal window, the key window and
 * the publisher's present and dismiss messages. PlainPage records every animation callback with
 * the clock time it arrived, so a test advances the clock and compares the recorded steps with
 * times worked out from the transition's durations. TakeoverTest builds a 320 by 480 window with a
 * main view and a bottom banner. It shows the status bar before and after each test, and it drains
 * posted run-loop work on teardown so deferred cleanup from one test cannot leak into the next.
 */
#include "tavo/landing/TavoModalViewController.h"

#include "tavo/ads/TavoDelegate.h"

#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/ImageView.h"
#include "platform/view/Screen.h"
#include "platform/view/Window.h"
#include "support/ManualClockFixture.h"

#include <ostream>
#include <string>
#include <vector>

using namespace testing;

namespace {
using Transition = TavoModalViewController::Transition;

// One step of the takeover's sequence, as the page saw it.
struct Step {
    // Name of the callback that fired: start, fade in, fade out or finish.
    std::string name;
    QString animationID;
    double time;
    // Times are sums of doubles, such as start plus slide(412) plus 0.4, so they are compared
    // within 1e-9 rather than exactly.
    bool operator==(const Step& other) const
    {
        return name == other.name && animationID == other.animationID && std::abs(time - other.time) < 1e-9;
    }
};

// Lets gtest print a Step in failure messages as its name, quoted animation ID and time.
void PrintTo(const Step& step, std::ostream* os)
{
    *os << step.name << " \"" << step.animationID.toStdString() << "\" at " << step.time;
}

// Length of the AdMoveToTop slide for a picture starting at y, at 0.8 seconds per 480 points: y =
// 412 gives 412 / 480 × 0.8 ≈ 0.6867, and y = 0 gives 0, which the at-the-top case relies on.
double slide(double y) { return y / 480.0 * 0.8; }

// A page of the plainest kind: a white view, and a record of every step.
class PlainPage : public TavoModalViewController {
public:
    explicit PlainPage(const ManualClock& clock)
        : m_clock(clock)
    {
    }

    using TavoModalViewController::background;
    using TavoModalViewController::modalWindow;
    using TavoModalViewController::screenshotOfAd;

    // Every callback in arrival order; tests clear it between opening and closing so each half is
    // checked on its own.
    std::vector<Step> steps;
    // Counts of the appear and disappear hooks, which the tests expect to reach exactly 1 per
    // takeover.
    int appeared = 0;
    int disappeared = 0;
    // The bounds handed to loadViewWithBounds, checked against the application frame.
    QRectF loadedBounds;

protected:
    // Adds a white page filling the given bounds to the controller's root view.
    void loadViewWithBounds(const QRectF& bounds) override
    {
        loadedBounds = bounds;
        auto page = std::make_unique<View>(bounds);
        page->setBackgroundColor(Color::whiteColor());
        view()->addSubview(std::move(page));
    }
    void landingPageDidAppear() override { ++appeared; }
    void landingPageDidDisappear() override { ++disappeared; }
    // Each callback override logs the step and then calls the base, so the takeover carries on as
    // it would without the recording.
    void adStartAnimationDidStop(const QString& id, bool finished, void* context) override
    {
        steps.push_back({"start", id, m_clock.now()});
        TavoModalViewController::adStartAnimationDidStop(id, finished, context);
    }
    void fadeInDidStop(const QString& id, bool finished, void* context) override
    {
        steps.push_back({"fade in", id, m_clock.now()});
        TavoModalViewController::fadeInDidStop(id, finished, context);
    }
    void fadeOutDidStop(const QString& id, bool finished, void* context) override
    {
        steps.push_back({"fade out", id, m_clock.now()});
        TavoModalViewController::fadeOutDidStop(id, finished, context);
    }
    void adFinishAnimationDidStop(const QString& id, bool finished, void* context) override
    {
        steps.push_back({"finish", id, m_clock.now()});
        TavoModalViewController::adFinishAnimationDidStop(id, finished, context);
    }

private:
    const ManualClock& m_clock;
};

// A publisher that only answers what it must.
struct BarePublisher : TavoDelegate {
    // The only override, so willPresentFullScreenModal and didDismissFullScreenModal keep
    // TavoDelegate's own behaviour.
    std::optional<QString> publisherId() override { return QStringLiteral("a3f07c19e52b846"); }
};

// Counts the present and dismiss messages so tests can check each is sent once per takeover, even
// across a chain of them.
struct CountingPublisher : BarePublisher {
    int willPresent = 0;
    int didDismiss = 0;
    void willPresentFullScreenModal() override { ++willPresent; }
    void didDismissFullScreenModal() override { ++didDismiss; }
};

class TakeoverTest : public ManualClockTest {
protected:
    // The Application is shared across tests, and the AdMoveToTop cases change the status bar, so
    // it is shown again here and in the destructor.
    TakeoverTest() { application.setStatusBarHidden(false); }
    ~TakeoverTest() override
    {
        application.setStatusBarHidden(false);
        // Runs any teardown a controller posted, so it cannot fire during a later test.
        RunLoop::drainPosted();
    }

    // The sound board's shape: one main view under the status bar, the
    // banner at the bottom of it.
    void showBoard()
    {
        // The main view takes the application frame, (0, 20, 320, 460) with the status bar shown,
        // so the banner lands at y = 460 − 48 = 412 inside it.
        mainView = appWindow.addSubview(std::make_unique<View>(Screen::mainScreen().applicationFrame()));
        banner = mainView->addSubview(std::make_unique<View>(QRectF(0, mainView->bounds().height() - 48, 320, 48)));
        banner->setBackgroundColor(Color::colorWithRed(0.443, 0.514, 0.631, 1));
        appWindow.makeKeyAndVisible();
    }

    // A shared_ptr, because onScreenModalViewController hands back the same pointer for comparison
    // and the last test drops it to end the takeover.
    std::shared_ptr<PlainPage> makePage() { return std::make_shared<PlainPage>(clock); }

    Application& application = Application::sharedApplication();
    Window appWindow{QRectF(0, 0, 320, 480)};
    View* mainView = nullptr;
    View* banner = nullptr;
    CountingPublisher publisher;
};

TEST_F(TakeoverTest, TheBackdropGrowsFromTheBannerThenThePageFadesInAndAllOfItRunsBackwards)
{
    showBoard();
    auto page = makePage();
    // ExpandBackground grows the backdrop for 0.4 s from the banner and then fades the page in for
    // 0.4 s, so the steps land at 0.4 and 0.8.
    page->commandeerScreenFromAdView(*banner, Transition::ExpandBackground, &publisher);
    EXPECT_EQ(publisher.willPresent, 1);
    EXPECT_EQ(page->previousKeyWindow(), &appWindow);
    EXPECT_EQ(page->loadedBounds, QRectF(0, 0, 320, 460)) << "the root view fills the application frame";
    ASSERT_TRUE(page->background());
    EXPECT_EQ(page->background()->superview(), &appWindow);
    EXPECT_EQ(page->background()->backgroundColor(), Color::colorWithWhite(0.2, 0.9));
    // The presentation layer is read at t = 0, before any growth.
    EXPECT_EQ(page->background()->layer()->presentation().bounds.size(), QSizeF(320, 48)) << "it starts as the banner";

    clock.advance(1);
    EXPECT_THAT(page->steps, ElementsAre(Step{"start", "TavoModalBackgroundExpand", 0.4},
                                         Step{"fade in", "LandingPageFadeIn", 0.8}));
    EXPECT_EQ(page->background()->frame(), QRectF(0, 20, 320, 460));
    EXPECT_TRUE(page->isKeyWindow());
    EXPECT_EQ(page->modalWindow()->frame(), QRectF(0, 0, 320, 480));
    EXPECT_EQ(page->modalWindow()->opacity(), 1.0);
    EXPECT_EQ(page->appeared, 1);
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), page);

    page->steps.clear();
    page->relinquishScreen();
    page->relinquishScreen(); // a second close while the first runs changes nothing
    // The publisher hears of the dismissal at once, before any closing animation runs.
    EXPECT_EQ(publisher.didDismiss, 1);
    // Closing runs in reverse with the page fading out first, so the backdrop still has its full
    // frame.
    EXPECT_EQ(page->background()->frame(), QRectF(0, 20, 320, 460));
    // The key window goes back when the 0.4 s fade out ends, at 1 + 0.4 = 1.4.
    clock.advance(0.4);
    EXPECT_EQ(application.keyWindow(), &appWindow);
    EXPECT_EQ(page->disappeared, 1);
    // The steps land at 1.4 and 1.4 + 0.4 = 1.8; by then the backdrop, modal window and saved key
    // window are all released.
    clock.advance(1);
    EXPECT_THAT(page->steps, ElementsAre(Step{"fade out", "LandingPageFadeOut", 1.4},
                                         Step{"finish", "TavoModalBackgroundShrink", 1.8}));
    EXPECT_FALSE(page->background());
    EXPECT_THAT(appWindow.subviews(), ElementsAre(mainView)) << "the backdrop is gone";
    EXPECT_FALSE(page->modalWindow());
    EXPECT_FALSE(page->previousKeyWindow());
    EXPECT_FALSE(TavoModalViewController::onScreenModalViewController());
    EXPECT_EQ(publisher.willPresent, 1);
    EXPECT_EQ(publisher.didDismiss, 1);
}

TEST_F(TakeoverTest, TheBannerPictureSlidesToTheTopForItsYOver480Times0Point8Seconds)
{
    struct Case {
        int line;
        bool statusBarHidden;
        bool bannerAloneInWindow; // else inside a main view that fills the window
        double startY;            // of the picture in the view that holds it
        double targetY;
    };
    const Case cases[] = {
        // A main view over the whole screen holds the picture: it goes to 0.
        {__LINE__, true, false, 412, 0},
        {__LINE__, false, false, 392, 0}, // the main view sits under the status bar
        // The window itself holds it: it stops below a shown status bar.
        {__LINE__, true, true, 412, 0},
        {__LINE__, false, true, 412, 20},
    };
    // The clock is never reset between cases, so expected times are offsets from each case's
    // start.
    for (const Case& c : cases) {
        // Failures name the source line of the case.
        SCOPED_TRACE(c.line);
        application.setStatusBarHidden(c.statusBarHidden);
        // Each case gets a fresh window, so the picture and banner of one case cannot affect
        // another.
        Window window(QRectF(0, 0, 320, 480));
        View* holder = &window;
        if (!c.bannerAloneInWindow)
            holder = window.addSubview(std::make_unique<View>(Screen::mainScreen().applicationFrame()));
        View* ad = holder->addSubview(std::make_unique<View>(QRectF(0, c.startY, 320, 48)));
        window.makeKeyAndVisible();
        const double start = clock.now();

        auto page = makePage();
        page->commandeerScreenFromAdView(*ad, Transition::AdMoveToTop, &publisher);
        EXPECT_EQ(page->transitionAnimation(), Transition::AdMoveToTop);
        // AdMoveToTop puts a picture of the banner in the banner's own holder and hides the
        // banner.
        ASSERT_TRUE(page->screenshotOfAd());
        EXPECT_EQ(page->screenshotOfAd()->superview(), holder);
        EXPECT_TRUE(ad->isHidden()) << "the picture stands in for the banner";
        EXPECT_FALSE(page->screenshotOfAd()->image().isNull());

        // For startY = 412 the start step comes at start + 0.6867 and the fade in at start +
        // 1.0867.
        clock.advance(slide(c.startY) + 0.4);
        EXPECT_THAT(page->steps, ElementsAre(Step{"start", "TavoModalAdMoveToTop", start + slide(c.startY)},
                                             Step{"fade in", "LandingPageFadeIn", start + slide(c.startY) + 0.4}));
        EXPECT_EQ(page->screenshotOfAd()->frame(), QRectF(0, c.targetY, 320, 48));

        page->steps.clear();
        const double end = clock.now();
        page->relinquishScreen();
        // Reverse order: a 0.4 s fade out, then the picture slides back for the same slide(startY)
        // under the same animation ID.
        clock.advance(0.4 + slide(c.startY));
        EXPECT_THAT(page->steps, ElementsAre(Step{"fade out", "LandingPageFadeOut", end + 0.4},
                                             Step{"finish", "TavoModalAdMoveToTop", end + 0.4 + slide(c.startY)}));
        EXPECT_FALSE(page->screenshotOfAd());
        EXPECT_FALSE(ad->isHidden());
        // The picture is removed and the banner shown again, so the banner is again the holder's
        // only child.
        EXPECT_THAT(holder->subviews(), ElementsAre(ad));
    }
    // Pins the slide helper to the worked value used above.
    EXPECT_NEAR(slide(412), 0.6867, 1e-4);
}

TEST_F(TakeoverTest, ABannerAlreadyAtTheTopGoesStraightToTheFadeIn)
{
    application.setStatusBarHidden(true);
    // With the status bar hidden, y = 0 is already the target, so slide(0) = 0.
    banner = appWindow.addSubview(std::make_unique<View>(QRectF(0, 0, 320, 48)));
    appWindow.makeKeyAndVisible();
    auto page = makePage();
    page->commandeerScreenFromAdView(*banner, Transition::AdMoveToTop, &publisher);
    // The start callback runs synchronously at t = 0 under the fade-in's ID, with no slide before
    // it.
    EXPECT_THAT(page->steps, ElementsAre(Step{"start", "LandingPageFadeIn", 0}));
    ASSERT_TRUE(page->screenshotOfAd());
    EXPECT_TRUE(banner->isHidden());
    clock.advance(0.4);
    EXPECT_EQ(page->appeared, 1);
    EXPECT_TRUE(banner->isHidden()) << "the picture replaces the banner until the end";
    page->relinquishScreen();
    // After the 0.4 s fade out and a zero-length slide back, the banner shows again.
    clock.advance(0.4);
    EXPECT_FALSE(banner->isHidden());
}

TEST_F(TakeoverTest, ASearchTakeoverOverAKeyWindowOfTwoSubviewsUsesNoTransition)
{
    showBoard();
    // The extra view gives the key window two subviews, the main view and this one.
    appWindow.addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10)));
    auto page = makePage();
    page->commandeerScreenFromAdView(*banner, Transition::AdMoveToTop, &publisher);
    // With that shape the requested AdMoveToTop becomes None: no picture, no backdrop, and the
    // banner stays visible.
    EXPECT_EQ(page->transitionAnimation(), Transition::None);
    EXPECT_FALSE(page->screenshotOfAd());
    EXPECT_FALSE(page->background());
    EXPECT_FALSE(banner->isHidden());
    clock.advance(1);
    // The start step fires at once under the fade-in ID, and the fade in ends 0.4 s later.
    EXPECT_THAT(page->steps, ElementsAre(Step{"start", "LandingPageFadeIn", 0}, Step{"fade in", "LandingPageFadeIn", 0.4}));
    page->relinquishScreen();
    clock.advance(1);
    // Closing at t = 1, the fade out ends at 1.4, and the finish follows at the same instant under
    // the fade-out ID, with nothing to run back.
    EXPECT_THAT(page->steps, ElementsAre(_, _, Step{"fade out", "LandingPageFadeOut", 1.4},
                                         Step{"finish", "LandingPageFadeOut", 1.4}));
    EXPECT_EQ(publisher.willPresent, 1);
    EXPECT_EQ(publisher.didDismiss, 1);
}

TEST_F(TakeoverTest, AChainOfTakeoversTellsThePublisherOnceAndReturnsToTheApplicationsWindow)
{
    showBoard();
    auto search = makePage();
    search->commandeerScreenFromAdView(*banner, Transition::ExpandBackground, &publisher);
    clock.advance(1);
    ASSERT_EQ(TavoModalViewController::onScreenModalViewController(), search);

    auto browser = makePage();
    // A takeover opened over one already on screen gets no transition, takes over the covered
    // one's saved key window and sends no second present message.
    browser->commandeerScreenFromAdView(*banner, Transition::ExpandBackground, &publisher);
    EXPECT_EQ(browser->transitionAnimation(), Transition::None);
    EXPECT_EQ(browser->previousKeyWindow(), &appWindow) << "inherited from the covered takeover";
    EXPECT_EQ(publisher.willPresent, 1);
    search->steps.clear();
    // Once the newer page's 0.4 s fade in ends, at 1 + 0.4 = 1.4, the covered page gets a finish
    // step with an empty ID and no fade out.
    clock.advance(0.4);
    // Fully shown, the newer one ends the covered one at once, silently.
    EXPECT_THAT(search->steps, ElementsAre(Step{"finish", "", 1.4}));
    EXPECT_EQ(search->disappeared, 1);
    EXPECT_FALSE(search->background());
    EXPECT_FALSE(search->modalWindow());
    // The publisher is not told, since for it the takeover is still going on.
    EXPECT_EQ(publisher.didDismiss, 0);
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), browser);
    EXPECT_TRUE(browser->isKeyWindow());

    // Closing the newer page sends the one dismissal and leaves appWindow as the only window and
    // the key one.
    browser->relinquishScreen();
    clock.advance(1);
    EXPECT_EQ(publisher.willPresent, 1);
    EXPECT_EQ(publisher.didDismiss, 1);
    EXPECT_EQ(application.keyWindow(), &appWindow);
    EXPECT_THAT(application.windows(), ElementsAre(&appWindow));
    EXPECT_FALSE(TavoModalViewController::onScreenModalViewController());
}

TEST_F(TakeoverTest, APublisherWithoutTheOptionalMessagesOrNoneAtAllSeesTheSameTakeover)
{
    showBoard();
    BarePublisher bare;
    // Runs once with a delegate that lacks the optional messages and once with a null delegate;
    // both must complete the full sequence.
    for (TavoDelegate* delegate : {static_cast<TavoDelegate*>(&bare), static_cast<TavoDelegate*>(nullptr)}) {
        auto page = makePage();
        page->commandeerScreenFromAdView(*banner, Transition::ExpandBackground, delegate);
        clock.advance(1);
        EXPECT_EQ(page->appeared, 1);
        page->relinquishScreen();
        clock.advance(1);
        EXPECT_EQ(page->disappeared, 1);
        EXPECT_EQ(application.keyWindow(), &appWindow);
    }
}

TEST_F(TakeoverTest, ABannerThatGoesAwayDuringTheTakeoverEndsItCleanly)
{
    showBoard();
    auto page = makePage();
    page->commandeerScreenFromAdView(*banner, Transition::AdMoveToTop, &publisher);
    clock.advance(2);
    ASSERT_EQ(page->appeared, 1);
    delete banner; // the publisher dropped its ad view meanwhile
    banner = nullptr;
    // Closing still has to run after the ad view is gone.
    page->relinquishScreen();
    clock.advance(2);
    EXPECT_EQ(page->disappeared, 1);
    EXPECT_FALSE(page->screenshotOfAd());
    // The picture is still taken out of the main view, which is left empty.
    EXPECT_THAT(mainView->subviews(), IsEmpty());
    EXPECT_EQ(application.keyWindow(), &appWindow);
}

TEST_F(TakeoverTest, AControllerDroppedWhileOnScreenGivesTheScreenBack)
{
    showBoard();
    auto page = makePage();
    page->commandeerScreenFromAdView(*banner, Transition::AdMoveToTop, &publisher);
    clock.advance(2);
    ASSERT_TRUE(banner->isHidden());
    // Drops the last reference while the page is on screen.
    page.reset();
    // The teardown runs from posted work; afterwards the banner shows again, the picture is gone
    // and appWindow is key.
    RunLoop::drainPosted();
    EXPECT_FALSE(TavoModalViewController::onScreenModalViewController());
    EXPECT_FALSE(banner->isHidden());
    EXPECT_THAT(mainView->subviews(), ElementsAre(banner));
    EXPECT_EQ(application.keyWindow(), &appWindow);
}
} // namespace
