#include "ads/AdViewTest.h"
#include "ads/ViewPublisher.h"

#include "platform/view/Application.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Window.h"
#include "service/QtPrinters.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoOldSchoolSingleAdView.h"

#include <QColor>
#include <QImage>

using namespace testing;

namespace {

// Classic banners of ads loaded from the fixture server, drawn at 320 x 44
// in the publisher's red with white text.
class TavoOldSchoolSingleAdViewTest : public AdViewTest {
protected:
    TavoOldSchoolSingleAdViewTest()
    {
        publisher.backgroundColor = Color::colorWithRed(1, 0, 0, 1);
        publisher.textColor = Color::whiteColor();
    }

    std::unique_ptr<TavoOldSchoolSingleAdView> bannerFor(const std::shared_ptr<TavoAd>& ad)
    {
        auto banner = std::make_unique<TavoOldSchoolSingleAdView>(QRectF(0, 0, 320, 44));
        banner->setAd(ad);
        return banner;
    }
    // White text on red: green and blue both high (not the gloss, the
    // yellow icon or the blue picture).
    static bool isText(QColor colour) { return colour.green() > 160 && colour.blue() > 160; }
    static int textPixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += isText(image.pixelColor(x, y)) ? 1 : 0;
        }
        return count;
    }
    // The rightmost column with text between the rows top and bottom, or -1.
    static int rightmostText(const QImage& image, int top, int bottom)
    {
        for (int x = image.width() - 1; x >= 0; --x) {
            for (int y = top; y <= bottom; ++y) {
                if (isText(image.pixelColor(x, y)))
                    return x;
            }
        }
        return -1;
    }
};

MATCHER_P2(IsColour, expected, tolerance, "")
{
    const QColor c = arg;
    *result_listener << "is (" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance
        && std::abs(c.blue() - expected.blue()) <= tolerance && std::abs(c.alpha() - expected.alpha()) <= tolerance;
}

TEST_F(TavoOldSchoolSingleAdViewTest, ATextAdIsAGlossyStripWithABevelledTileTextLabelAndIcon)
{
    auto banner = bannerFor(loadReadyAd(textReply("Boing Pro")));
    const QImage image = banner->renderToImage();
    // The gloss: half-transparent red over white at the top, deepening to
    // plain red at 0.4375 of the height and below.
    EXPECT_THAT(image.pixelColor(47, 0), IsColour(QColor(255, 124, 124), 4));
    EXPECT_THAT(image.pixelColor(47, 9), IsColour(QColor(255, 64, 64), 6));
    EXPECT_THAT(image.pixelColor(47, 20), IsColour(QColor(255, 0, 0), 2));
    EXPECT_THAT(image.pixelColor(47, 43), IsColour(QColor(255, 0, 0), 2));
    // The picture inside the tile, the icon at the right edge.
    EXPECT_THAT(image.pixelColor(23, 22), IsColour(QColor(Qt::blue), 2));
    EXPECT_EQ(banner->clickAnimationView()->frame(), QRectF(284, 6, 32, 32));
    EXPECT_THAT(image.pixelColor(300, 22), IsColour(QColor(Qt::yellow), 2));
    // Text from 51 points, the label ending 8 points before the icon.
    EXPECT_GT(textPixels(image, QRect(51, 6, 60, 14)), 20);
    EXPECT_GT(textPixels(image, QRect(226, 28, 50, 12)), 20) << "the label";
    EXPECT_EQ(textPixels(image, QRect(277, 28, 6, 12)), 0) << "nothing beyond the label's end";

    // The tile's outline, 0.5 points wide: dark on the top and left edges,
    // light on the right and bottom ones (four pixels a point).
    const QImage large = banner->renderToImage(4);
    const QColor dark(102, 102, 102);
    const QColor light(239, 239, 239);
    for (const QPoint& point : {QPoint(16, 88), QPoint(17, 88), QPoint(88, 10), QPoint(88, 11)})
        EXPECT_THAT(large.pixelColor(point), IsColour(dark, 2)) << point.x() << "," << point.y();
    for (const QPoint& point : {QPoint(170, 88), QPoint(171, 88), QPoint(88, 164), QPoint(88, 165)})
        EXPECT_THAT(large.pixelColor(point), IsColour(light, 2)) << point.x() << "," << point.y();
}

TEST_F(TavoOldSchoolSingleAdViewTest, TheLabelShowsUnderOneLineOfTextEndingWhereTheTextMustEnd)
{
    struct Row {
        int line;
        QByteArray reply;
        QRectF iconFrame;
        std::optional<int> labelEnd; // the text's right limit, when there is a label
    };
    const Row rows[] = {
        // the label ends 8 points before the icon
        {__LINE__, textReply("Boing Pro"), QRectF(284, 6, 32, 32), 276},
        // two lines are more than 24 points high: no label
        {__LINE__, textReply("Boing Pro: two hundred more sounds for your sound board"), QRectF(284, 6, 32, 32),
         std::nullopt},
        // without an icon text and label may run to 12 points from the edge;
        // a search ad ("20") in the classic view draws as a text ad
        {__LINE__,
         R"({"6":"url","jsonp_url":"/click","text":"Find a sound","18":"search","204":"/img/ad.png","20":1})",
         QRectF(316, 22, 0, 0), 308},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        resetForNextRow();
        auto banner = bannerFor(loadReadyAd(row.reply));
        EXPECT_EQ(banner->clickAnimationView()->frame(), row.iconFrame);
        const QImage image = banner->renderToImage();
        const int labelRowsEnd = rightmostText(image, 30, 41);
        if (row.labelEnd) {
            EXPECT_LE(labelRowsEnd, *row.labelEnd);
            EXPECT_GE(labelRowsEnd, *row.labelEnd - 4);
        } else {
            EXPECT_LT(labelRowsEnd, 240) << "only the second line of text";
        }
    }
}

TEST_F(TavoOldSchoolSingleAdViewTest, AVeryLongTextIsMeasuredOnceAndDrawnAsItsFirstLines)
{
    QString text;
    while (text.size() < 4'000'000)
        text += QStringLiteral("Boing Pro ");
    auto banner = bannerFor(loadReadyAd(textReply(text)));
    const QImage image = banner->renderToImage();
    clock.advance(1);
    EXPECT_EQ(banner->renderToImage(), image) << "every draw shows the same";
    EXPECT_EQ(banner->textMeasurementCount(), 1);
    // Two full lines of text and no label under them.
    EXPECT_GT(textPixels(image, QRect(51, 4, 220, 17)), 200) << "the first line";
    EXPECT_GT(textPixels(image, QRect(51, 22, 220, 17)), 200) << "the second line";
    EXPECT_EQ(textPixels(image, QRect(51, 40, 230, 4)), 0) << "no third line";

    banner->setAd(loadReadyAd(textReply("Boing Pro")));
    (void)banner->renderToImage();
    EXPECT_EQ(banner->textMeasurementCount(), 2) << "a new text is measured anew";
}

TEST_F(TavoOldSchoolSingleAdViewTest, AnAdThatIsNotReadyDrawsNothingAtAll)
{
    auto banner = bannerFor(makeAd());
    const QImage image = banner->renderToImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    }
    EXPECT_FALSE(banner->dateOfFirstRender());
}

TEST_F(TavoOldSchoolSingleAdViewTest, OnlyAPictureBannerFiresThePixelsAndOnlyOnItsFirstDraw)
{
    const std::shared_ptr<TavoAd> text = loadReadyAd(textReply("Boing Pro"));
    auto textBanner = bannerFor(text);
    (void)textBanner->renderToImage();
    EXPECT_EQ(text->pixelDownloadCount(), 0u);

    const std::shared_ptr<TavoAd> picture = loadReadyAd(bannerReply());
    auto pictureBanner = bannerFor(picture);
    clock.advance(5);
    const QImage image = pictureBanner->renderToImage();
    EXPECT_THAT(image.pixelColor(10, 10), IsColour(QColor(Qt::green), 2));
    EXPECT_THAT(image.pixelColor(160, 0), IsColour(QColor(Qt::green), 2)) << "no gloss over a picture";
    EXPECT_EQ(pictureBanner->dateOfFirstRender(), Date::now());
    EXPECT_EQ(picture->pixelDownloadCount(), 2u);
    ASSERT_TRUE(waitFor([&] { return picture->pixelDownloadCount() == 0; }));
    clock.advance(1);
    (void)pictureBanner->renderToImage();
    EXPECT_EQ(picture->pixelDownloadCount(), 0u);
    EXPECT_EQ(requestCount("/cpm"), 1);
    EXPECT_EQ(requestCount("/track"), 1);
    EXPECT_EQ(pictureBanner->dateOfFirstRender(), Date::now().addingTimeInterval(-1)) << "set once";
}

// A tap on a banner of a real ad view in a window.
class BannerTouchTest : public TavoOldSchoolSingleAdViewTest {
protected:
    BannerTouchTest()
    {
        window.makeKeyAndVisible();
        viewPublisher.onReceive = [this](TavoView& view) {
            view.setFrame(QRectF(0, 436, 320, 44));
            window.addSubview(adView.release());
        };
        serveReply(textReply("Boing Pro", "sms"));
        serveClickRedirect("sms:5550123");
        adView = TavoView::requestAdWithDelegate(&viewPublisher);
        EXPECT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
        banner = qobject_cast<TavoOldSchoolSingleAdView*>(
            static_cast<TavoViewInternal*>(window.subviews().at(0))->controller()->bannerOnScreen());
    }
    ~BannerTouchTest() override
    {
        std::unique_ptr<View> gone = window.subviews().empty() ? nullptr : window.subviews().front()->removeFromSuperview();
    }

    void touch(Touch::Phase phase, QPointF point) { Application::sharedApplication().sendTouch(7, phase, point); }
    std::optional<HttpFixtureServer::Request> clickReport() const
    {
        for (const HttpFixtureServer::Request& request : server.requests()) {
            if (request.path == "/click")
                return request;
        }
        return std::nullopt;
    }

    Window window{QRectF(0, 0, 320, 480)};
    ViewPublisher viewPublisher;
    std::unique_ptr<TavoView> adView;
    TavoOldSchoolSingleAdView* banner = nullptr;
};

TEST_F(BannerTouchTest, ATapReportsEveryTouchSinceTheLastClickWithItsTimeSinceTheFirstDraw)
{
    ASSERT_TRUE(banner);
    // Cancelled: highlight off, nothing recorded but the start.
    touch(Touch::Phase::Began, QPointF(40, 440));
    EXPECT_TRUE(banner->isTouched());
    touch(Touch::Phase::Cancelled, QPointF(40, 440));
    EXPECT_FALSE(banner->isTouched());
    // Ending outside: the highlight follows the finger, no click.
    touch(Touch::Phase::Began, QPointF(100, 450));
    touch(Touch::Phase::Moved, QPointF(100, 300));
    EXPECT_FALSE(banner->isTouched());
    touch(Touch::Phase::Moved, QPointF(100, 450));
    EXPECT_TRUE(banner->isTouched());
    touch(Touch::Phase::Ended, QPointF(100, 300));
    EXPECT_FALSE(banner->isTouched());
    EXPECT_THAT(banner->storedTouches(),
                ElementsAre("0,40,4,0.000000", "0,100,14,0.000000", "1,100,-136,0.000000"))
        << "touches before the first draw count from 0";

    (void)banner->renderToImage(); // the first draw
    clock.advance(2.5);
    touch(Touch::Phase::Began, QPointF(160, 458));
    clock.advance(0.1);
    touch(Touch::Phase::Ended, QPointF(160, 458));
    EXPECT_THAT(banner->storedTouches(), IsEmpty());
    EXPECT_FALSE(banner->isUserInteractionEnabled()) << "no touches until the click is over";
    ASSERT_TRUE(waitFor([&] { return clickReport().has_value(); }));
    EXPECT_EQ(clickReport()->method, "POST");
    EXPECT_EQ(clickReport()->body, R"({"interactions":["0,40,4,0.000000","0,100,14,0.000000",)"
                                   R"("1,100,-136,0.000000","0,160,22,2.500000","1,160,22,2.600000"]})");
}

} // namespace
