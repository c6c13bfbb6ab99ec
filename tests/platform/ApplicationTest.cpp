/*
 * Tests the shared application object: which URL schemes openURL hands over, how it records
 * accepted URLs and logs refusals, how hiding the status bar changes the screen's application
 * frame, and how windows stack as they become key. All the tests work on the one shared instance.
 * So the URL test compares against the count it found before each call, and the status bar test
 * puts the bar back the way it found it.
 */
#include "platform/view/Application.h"
#include "platform/core/Log.h"
#include "platform/view/Screen.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testing;

TEST(Application, OpenURLHandsOverOnlyAllowedSchemes)
{
    auto& app = Application::sharedApplication();
    struct Case {
        const char* url;
        bool handedOver;
    };
    // The upper-case HTTPS row expects scheme matching to ignore case, and the empty string must
    // be refused like any scheme that is not listed.
    const Case cases[] = {
        {"http://example.com/a?b=c", true},
        {"https://example.com/", true},
        {"mailto:?subject=Hi&body=There", true},
        {"tel:5551234", true},
        {"sms:5551234", true},
        {"itms://phobos.example.com/app?id=1", false}, // a store's scheme: only when added
        {"HTTPS://EXAMPLE.COM/", true},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"javascript:alert(1)", false},
        {"qrc:/resources/page.html", false},
        {"maps:q=here", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The list of opened URLs only grows, so an accepted URL is checked as exactly one entry
        // beyond the count taken here, not as an absolute size.
        const qsizetype before = app.openedURLs().size();
        // A fresh capture on each pass lets the test demand no message for an accepted URL and
        // exactly one message for a refusal.
        Log::Capture log;
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(app.openURL(url), c.handedOver);
        if (c.handedOver) {
            ASSERT_EQ(app.openedURLs().size(), before + 1);
            EXPECT_EQ(app.openedURLs().last(), url);
            EXPECT_THAT(log.messages(), IsEmpty());
        } else {
            EXPECT_EQ(app.openedURLs().size(), before);
            EXPECT_EQ(log.messages().size(), 1);
        }
    }
}

TEST(Application, OpenURLHandsOverSchemesAddedFromAbove)
{
    auto& app = Application::sharedApplication();
    const QUrl url(QStringLiteral("x-test-store://example.com/app?id=1"));
    Log::Capture log;
    EXPECT_FALSE(app.openURL(url));
    // The scheme is added in mixed case while the URL uses lower case, so added schemes must also
    // be matched without regard to case.
    app.addURLSchemes({QStringLiteral("X-Test-Store")});
    EXPECT_TRUE(app.openURL(url));
    EXPECT_EQ(app.openedURLs().last(), url);
    EXPECT_EQ(log.messages().size(), 1) << "only the refusal";
}

TEST(Application, StatusBarTakesItsStripFromTheApplicationFrame)
{
    auto& app = Application::sharedApplication();
    // The shared application outlives this test, so the earlier status bar state is saved here and
    // restored at the end.
    const bool wasHidden = app.isStatusBarHidden();
    app.setStatusBarHidden(false);
    // When shown, the bar takes a 20-point strip off the top of the 320 x 480 screen, leaving 480
    // - 20 = 460 points from y = 20 for the application frame; when hidden, the frame equals the
    // full bounds.
    EXPECT_EQ(app.statusBarFrame(), QRectF(0, 0, 320, 20));
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), QRectF(0, 20, 320, 460));
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.statusBarFrame().isEmpty());
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), QRectF(0, 0, 320, 480));
    EXPECT_EQ(Screen::mainScreen().bounds(), QRectF(0, 0, 320, 480));
    app.setStatusBarHidden(wasHidden);
}

TEST(Application, WindowsStackInKeyOrder)
{
    auto& app = Application::sharedApplication();
    Window first(Screen::mainScreen().bounds());
    EXPECT_TRUE(first.isHidden()) << "a window shows only once made visible";
    first.makeKeyAndVisible();
    auto second = std::make_unique<Window>(Screen::mainScreen().bounds());
    second->makeKeyAndVisible();
    // windows() lists windows back to front, and the most recently made key window comes last.
    EXPECT_THAT(app.windows(), ElementsAre(&first, second.get()));
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first.isKeyWindow());

    // Making the earlier window key again moves it to the end of the list and raises its z above
    // the other, so stacking follows key order.
    first.makeKeyWindow();
    EXPECT_THAT(app.windows(), ElementsAre(second.get(), &first));
    EXPECT_GT(first.zValue(), second->zValue());
    // Destroying a window takes it out of the application's list without any explicit removal
    // call.
    second.reset();
    EXPECT_THAT(app.windows(), ElementsAre(&first));
}
