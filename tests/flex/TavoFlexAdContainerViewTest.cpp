/*
 * Drives a TavoFlexAdContainerView directly, with a ready ad, a real controller and the fixture
 * server. The tests check which touches count and get recorded, how a tap becomes a click and what
 * the click report carries, and what the first and later drawings do. The fixture builds a fresh
 * 320 x 44 container at the top of the window, and rows that need a clean state rebuild it with
 * makeContainer. AppearanceProbe records the order of viewDidAppear calls and whether a
 * transaction was open. After a click the banner stops taking touches until finishClick does the
 * controller's restore.
 */
#include "ads/AdViewTest.h"
#include "service/QtPrinters.h"

#include "json/CJSONSerializer.h"
#include "platform/animation/BasicAnimation.h"
#include "platform/animation/Transaction.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/Window.h"
#include "tavo/ads/TavoController.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/flex/TavoLabelView.h"
#include "tavo/flex/TavoPlainView.h"

#include <QStringList>

using namespace testing;

namespace {

// Serialises a JSON value for comparison; a missing value reads as "nothing".
QString json(const std::optional<JSONValue>& value)
{
    return value ? CJSONSerializer::serializer().serializeObject(*value) : QStringLiteral("nothing");
}

// An element that notes when it is told that the ad appeared.
class AppearanceProbe : public View, public TavoFlexAdViewProtocol {
public:
    AppearanceProbe(QStringList& log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }

    // The probe's other protocol members do nothing, so that only appearance is observed.
    std::shared_ptr<const Animation> animation() const override { return nullptr; }
    void setAnimation(std::shared_ptr<const Animation>) override { }
    std::optional<QString> uiTag() const override { return std::nullopt; }
    void setUiTag(std::optional<QString>) override { }
    std::optional<JSONValue> userInteractionHistory() const override { return std::nullopt; }
    void viewDidAppear() override
    {
        // Adds the probe's name, marked when a transaction is open during the call.
        m_log.append(m_name + (Transaction::isOpen() ? QStringLiteral(" in a transaction") : QString()));
    }

private:
    QStringList& m_log;
    QString m_name;
};

// A rich ad's container, 320 x 44 at the top of a window, for a ready ad
// from the fixture server, reporting clicks through a real controller.
class TavoFlexAdContainerViewTest : public AdViewTest {
protected:
    TavoFlexAdContainerViewTest()
    {
        window.makeKeyAndVisible();
        ad = loadReadyAd(textReply("Boing Pro"));
        container = makeContainer();
    }
    ~TavoFlexAdContainerViewTest() override
    {
        waitForDownloadsOf(ad);
        while (!window.subviews().empty())
            std::unique_ptr<View> gone = window.subviews().front()->removeFromSuperview();
    }

    // Builds a container at the top of the window with the fixture's ad and controller, with all
    // of its bounds touchable. The window owns it, and the returned pointer stays valid until the
    // container is removed.
    TavoFlexAdContainerView* makeContainer()
    {
        auto made = std::make_unique<TavoFlexAdContainerView>(QRectF(0, 0, 320, 44));
        made->setAd(ad);
        made->setController(controller);
        made->setTouchableArea(made->bounds());
        return window.addSubview(std::move(made));
    }
    void touch(Touch::Phase phase, QPointF point) { Application::sharedApplication().sendTouch(7, phase, point); }
    void tap(QPointF point)
    {
        touch(Touch::Phase::Began, point);
        touch(Touch::Phase::Ended, point);
    }
    // The click happened: the banner stopped taking touches for it.
    bool clicked() const { return !container->isUserInteractionEnabled(); }
    // The bodies of the click reports the server has seen.
    QStringList clickBodies() const
    {
        QStringList bodies;
        for (const HttpFixtureServer::Request& request : server.requests()) {
            if (request.path == "/click")
                bodies.append(QString::fromUtf8(request.body));
        }
        return bodies;
    }
    // The controller's part after an answer: the banner takes touches again.
    void finishClick()
    {
        // Does what the controller does after an answer. Moving the clock by the spinner delay and
        // draining posted work lets the banner take touches again before the next tap.
        container->restoreAdAfterClickAnimation();
        clock.advance(TavoSingleAdView::spinnerDelay);
        RunLoop::drainPosted();
        ASSERT_TRUE(container->isUserInteractionEnabled());
    }

    Window window{QRectF(0, 0, 320, 480)};
    std::shared_ptr<TavoController> controller = TavoController::create();
    std::shared_ptr<TavoAd> ad;
    TavoFlexAdContainerView* container = nullptr;
};

TEST_F(TavoFlexAdContainerViewTest, ATouchCountsInsideTheAreaOnceTheIgnoreTimeHasPassedAndAnEndInsideClicks)
{
    // Touches count from x 10 up to but not including 310, as the edge rows show.
    const QRectF area(10, 0, 300, 44);
    struct Row {
        const char* name;
        bool drawn;
        float ignore;
        double tapAt; // seconds after the first draw
        QPointF begin;
        QPointF end;
        bool highlightedAtBegin;
        bool highlightedAfterMove;
        QStringList records;
        bool clicks;
    };
    const Row rows[] = {
        {"before the first draw", false, 0, 0, {100, 20}, {100, 20}, false, false, {}, false},
        {"ignore 2, tap at 1 s", true, 2, 1, {100, 20}, {100, 20}, false, false, {}, false},
        {"ignore 2, tap at 3 s", true, 2, 3, {100, 20}, {100, 20}, true, true,
         {"0,100,20,3.000000", "1,100,20,3.000000"}, true},
        {"on the left edge", true, 0, 1, {10, 20}, {10, 20}, true, true,
         {"0,10,20,1.000000", "1,10,20,1.000000"}, true},
        {"on the right edge", true, 0, 1, {310, 20}, {310, 20}, false, false, {}, false},
        {"begins inside, ends outside", true, 0, 1, {100, 20}, {315, 20}, true, false, {"0,100,20,1.000000"}, false},
        {"begins outside, ends inside", true, 0, 1, {5, 20}, {100, 20}, false, true, {"1,100,20,1.000000"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new container so that no history, first-draw time or disabled state
        // carries over; the old one is destroyed at the end of the row.
        std::unique_ptr<View> previous = container->removeFromSuperview();
        container = makeContainer();
        container->setTouchableArea(area);
        container->setInitialTouchIgnoreDuration(row.ignore);
        // Rows that never draw show that touches count only after the first draw.
        if (row.drawn)
            (void)container->renderToImage();
        // The ignore time is measured from the first draw: an ignore time of 2 rejects a tap at 1
        // s and accepts one at 3 s.
        clock.advance(row.tapAt);
        touch(Touch::Phase::Began, row.begin);
        EXPECT_EQ(container->isTouched(), row.highlightedAtBegin);
        touch(Touch::Phase::Moved, row.end);
        EXPECT_EQ(container->isTouched(), row.highlightedAfterMove);
        touch(Touch::Phase::Ended, row.end);
        EXPECT_FALSE(container->isTouched());
        // A record reads phase, x, y and seconds since the first draw, with 0 for a begin and 1
        // for an end. A move adds no record, and an ignored tap or one outside the area leaves no
        // history at all.
        EXPECT_EQ(json(container->userInteractionHistory()),
                  row.records.isEmpty() ? QStringLiteral("nothing")
                                        : QStringLiteral(R"({"touches":["%1"]})").arg(row.records.join(R"(",")")));
        // Only an end inside the area clicks, wherever the touch began.
        EXPECT_EQ(clicked(), row.clicks);
    }
}

TEST_F(TavoFlexAdContainerViewTest, TheClickCarriesEveryTaggedElementsHistoryAndEachTapReportsTheEarlierOnesToo)
{
    // The logo is tagged and the label is not, so only the logo appears by name in the click
    // reports.
    auto logo = std::make_unique<TavoPlainView>(QRectF(0, 0, 100, 44));
    logo->setUiTag(QStringLiteral("logo"));
    logo->setContainerView(container);
    auto label = std::make_unique<TavoLabelView>(QRectF(100, 0, 100, 44));
    label->setText(QStringLiteral("Boing Pro"));
    label->setContainerView(container);
    container->addSubview(std::move(logo));
    TavoLabelView* untagged = container->addSubview(std::move(label));

    (void)container->renderToImage();
    clock.advance(1);
    touch(Touch::Phase::Began, {150, 20}); // on the label, taken over by nothing: cancelled
    touch(Touch::Phase::Cancelled, {150, 20});
    // The label records the touch in its own coordinates, 150 - 100 = 50, and the cancel adds no
    // record.
    EXPECT_EQ(json(untagged->userInteractionHistory()), R"({"touches":["0,50,20,1.000000"]})");
    clock.advance(1);
    // At 2 s the tap at (40, 10) lands on the logo. The logo's frame starts at the origin, so its
    // records match the container's.
    tap({40, 10});
    ASSERT_TRUE(clicked());
    ASSERT_TRUE(waitFor([&] { return reports->clickOutcomes() == 1; }));
    finishClick();
    // After finishClick the clock stands past 2 s by the spinner delay. 0.2 s more brings the
    // second tap to 2.5 s, as the records show.
    clock.advance(0.2);
    tap({60, 30});
    ASSERT_TRUE(waitFor([&] { return reports->clickOutcomes() == 2 && ad->pixelDownloadCount() == 0; }));

    // Each report repeats every earlier record. The container keeps the cancelled touch from 1 s,
    // the second report adds the second tap to both histories, and the untagged label never
    // appears.
    const QString first = R"({"interactions":{"container":{"touches":["0,150,20,1.000000","0,40,10,2.000000",)"
                          R"("1,40,10,2.000000"]},"logo":{"touches":["0,40,10,2.000000","1,40,10,2.000000"]}}})";
    const QString second = R"({"interactions":{"container":{"touches":["0,150,20,1.000000","0,40,10,2.000000",)"
                           R"("1,40,10,2.000000","0,60,30,2.500000","1,60,30,2.500000"]},)"
                           R"("logo":{"touches":["0,40,10,2.000000","1,40,10,2.000000","0,60,30,2.500000",)"
                           R"("1,60,30,2.500000"]}}})";
    EXPECT_THAT(clickBodies(), ElementsAre(first, second));
}

TEST_F(TavoFlexAdContainerViewTest, EveryDrawFiresTheAdsPixelButElementsAppearOnlyAtTheFirst)
{
    QStringList log;
    View* outer = container->addSubview(std::make_unique<AppearanceProbe>(log, "outer"));
    outer->addSubview(std::make_unique<AppearanceProbe>(log, "inner"));
    container->addSubview(std::make_unique<AppearanceProbe>(log, "last"));
    auto fade = BasicAnimation::animationWithKeyPath(QStringLiteral("opacity"));
    fade->setDuration(10);
    auto plain = std::make_unique<TavoPlainView>(QRectF(0, 0, 10, 10));
    plain->setAnimation(fade);
    TavoPlainView* element = container->addSubview(std::move(plain));
    EXPECT_FALSE(element->layer()->hasAnimations()) << "held until the first draw";

    (void)container->renderToImage();
    EXPECT_TRUE(element->layer()->hasAnimations());
    EXPECT_THAT(log, ElementsAre("outer", "inner", "last")) << "parents first, in subview order; no transaction";
    // The date of the first draw is the clock's time at that draw.
    EXPECT_EQ(container->dateOfFirstRender(), clock.now());
    ASSERT_TRUE(waitFor([&] { return ad->pixelDownloadCount() == 0; }));
    EXPECT_EQ(requestCount("/cpm"), 1);

    // A new ad in the same container: its pixel fires at the next draw.
    const std::shared_ptr<TavoAd> next = loadReadyAd(textReply("Boing Max"));
    // Swapping the ad makes its pixel fire at the next draw but keeps the first-draw date, so the
    // interval counts 2 s from the first draw.
    container->setAd(next);
    clock.advance(2);
    (void)container->renderToImage();
    ASSERT_TRUE(waitFor([&] { return next->pixelDownloadCount() == 0; }));
    EXPECT_EQ(requestCount("/cpm"), 2);
    EXPECT_THAT(log, SizeIs(3)) << "no second appearance";
    EXPECT_EQ(container->timeIntervalSinceFirstRender(), 2);
}

TEST_F(TavoFlexAdContainerViewTest, WithUseCATransactionAllElementsAppearInsideOneTransaction)
{
    QStringList log;
    container->addSubview(std::make_unique<AppearanceProbe>(log, "first"));
    container->addSubview(std::make_unique<AppearanceProbe>(log, "second"));
    // Wraps every viewDidAppear of the first draw in one transaction, which is committed before
    // renderToImage returns.
    container->setUseCATransaction(true);
    (void)container->renderToImage();
    EXPECT_THAT(log, ElementsAre("first in a transaction", "second in a transaction"));
    EXPECT_FALSE(Transaction::isOpen()) << "committed";
}

TEST_F(TavoFlexAdContainerViewTest, TheContainersOwnAnimationStartsAtTheFirstDraw)
{
    auto fade = BasicAnimation::animationWithKeyPath(QStringLiteral("opacity"));
    fade->setDuration(10);
    container->setAnimation(fade);
    // Set before the first draw, the container's animation stays off the layer until that draw.
    EXPECT_FALSE(container->layer()->hasAnimations());
    (void)container->renderToImage();
    EXPECT_TRUE(container->layer()->hasAnimations());
    // The container's history goes under the tag container, matching the key in the click reports
    // above.
    EXPECT_EQ(container->uiTag(), QStringLiteral("container"));
}

} // namespace
