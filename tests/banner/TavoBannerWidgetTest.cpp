/*
 * Checks TavoBannerWidget, a Qt widget hosting the ad view. The banner fills the widget's width at
 * the height heightForWidth gives, and mouse clicks become taps reported to /click. A separate
 * phone-screen window is shown only while a Window is up.
 */
#include "ads/AdViewTest.h"

#include "platform/view/Application.h"
#include "platform/view/Screen.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Window.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/widget/TavoBannerWidget.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TavoBannerWidgetTest : public AdViewTest {
protected:
    TavoSingleAdView* bannerOf(const TavoBannerWidget& widget) const
    {
        // Reaches through the internal view to the controller's on-screen banner. It is null until
        // an ad has loaded, so tests wait on it.
        return static_cast<TavoViewInternal&>(widget.adView()).controller()->bannerOnScreen();
    }
    // The top-level windows showing the phone screen.
    static int visibleScreenViews()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<ScreenView*>(widget) && widget->isVisible();
        return count;
    }
};

TEST_F(TavoBannerWidgetTest, TheBannerSpansTheWidgetsWidthAndTakesItsClicks)
{
    serveReply(textReply("Boing Pro", "sms"));
    serveClickRedirect("sms:5550123");
    TavoBannerWidget widget(publisher);
    // Keeps the 320 x 44 banner's ratio: a width of 640 gives 88.
    EXPECT_EQ(widget.heightForWidth(640), 88);
    widget.resize(640, 88);
    widget.show();
    ASSERT_TRUE(waitFor([&] { return bannerOf(widget) != nullptr; }));

    // Drawn across the whole width: the scene around the banner is black.
    const QImage shown = widget.grab().toImage();
    // Samples near the left edge, the top middle and the bottom right.
    for (const QPoint point : {QPoint(3, 44), QPoint(320, 4), QPoint(636, 84)})
        EXPECT_NE(shown.pixelColor(point), QColor(Qt::black)) << point.x() << "," << point.y();

    // A click at the right end of the widget is a tap on the banner.
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, QPoint(630, 44));
    EXPECT_TRUE(waitFor([&] { return requestCount("/click") == 1; }));
}

TEST_F(TavoBannerWidgetTest, APageOverThePhoneScreenShowsInAWindowOfItsOwnWhileItIsUp)
{
    serveReply(textReply("Boing Pro"));
    TavoBannerWidget widget(publisher);
    widget.show();
    EXPECT_EQ(visibleScreenViews(), 0);
    auto page = std::make_unique<Window>(Screen::mainScreen().bounds());
    page->makeKeyAndVisible();
    // Making a Window key and visible opens one ScreenView; destroying it closes it again.
    EXPECT_EQ(visibleScreenViews(), 1);
    page.reset();
    EXPECT_EQ(visibleScreenViews(), 0);
    EXPECT_TRUE(widget.adView().scene()) << "the banner is still in the scene";
}

} // namespace
