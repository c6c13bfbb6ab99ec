#include "platform/view/Application.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Window.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QTest>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {
// A page whose button, 120 x 60 at (100, 50), records a click in the title.
const char* const pageWithButton = R"(<!DOCTYPE html>
<html><head><title>waiting</title></head>
<body style="margin:0">
<button id="go" style="position:absolute; left:100px; top:50px; width:120px; height:60px"
        onclick="document.title = 'clicked'">Go</button>
</body></html>)";

// The value of script in the page, once it has answered. The answer is kept
// in shared state: a page answers late, or while it goes.
QVariant evaluate(QWebEngineView& page, const QString& script)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page.page()->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
    EventLoopWait::until([&] { return answer->has_value(); });
    return answer->value_or(QVariant());
}

void allowTheEngineToRunAsRoot()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
}
}

// A real web page in a view tree, shown by the screen offscreen: a click
// through the screen's window reaches the page's button.
TEST(ScreenViewWebPage, AClickReachesAButtonInThePage)
{
    allowTheEngineToRunAsRoot();
    Application& app = Application::sharedApplication();
    Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    View* holder = window.addSubview(std::make_unique<View>(QRectF(0, 100, 320, 200)));
    auto* page = new QWebEngineView;
    auto* proxy = new QGraphicsProxyWidget(holder);
    proxy->setWidget(page);
    proxy->setGeometry(QRectF(0, 0, 320, 200));

    ScreenView screen(app.scene());
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    bool loaded = false;
    QObject::connect(page, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    page->setHtml(QString::fromUtf8(pageWithButton));
    ASSERT_TRUE(EventLoopWait::until([&] { return loaded; }));
    // The page must have laid out and drawn before it hit-tests input.
    ASSERT_TRUE(EventLoopWait::until([&] {
        return evaluate(*page, QStringLiteral("document.getElementById('go').getBoundingClientRect().width")).toDouble() > 0;
    }));

    // Snapshots of the tree show the page (the button is grey on white)
    // once its first frame is drawn, and leave it in place for the click.
    auto buttonShows = [&] {
        const QImage snapshot = holder->renderToImage();
        int pixels = 0;
        for (int x = 110; x < 210; x += 10)
            pixels += snapshot.pixelColor(x, 80) != QColor(Qt::white) && snapshot.pixelColor(x, 80).alpha() == 255;
        return pixels > 5;
    };
    EXPECT_TRUE(EventLoopWait::until(buttonShows));

    // The button's centre, (160, 80) in the page, is (160, 180) on the phone.
    QTest::mouseClick(screen.viewport(), Qt::LeftButton, {}, screen.mapFromScene(QPointF(160, 180)));
    QString title;
    EXPECT_TRUE(EventLoopWait::until([&] {
        title = evaluate(*page, QStringLiteral("document.title")).toString();
        return title == QLatin1String("clicked");
    })) << "the page's title is \"" << title.toStdString() << "\"";
    EXPECT_EQ(app.activeTouchCount(), 0u) << "the click was the page's, not a touch";
}
