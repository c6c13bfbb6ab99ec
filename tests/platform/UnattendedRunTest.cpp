/*
 * Tests UnattendedRun, which parses command-line steps (screenshot, tap, key, type and quit-after,
 * each with a time in seconds) and plays them on the manual clock against a ScreenView.
 * fromArguments takes the program name first and returns an empty optional on bad input, with an
 * error message followed by the usage text. keyNamed turns a Qt key name or a single character
 * into a key code and the text it types. start schedules the parsed steps, so advancing the clock
 * fires each one at its second.
 */
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/ScreenView.h"
#include "platform/view/UnattendedRun.h"
#include "platform/view/Window.h"
#include "support/ManualClockFixture.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>

using namespace testing;

TEST(UnattendedRunOptions, AcceptsExactlyTheFiveOptions)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        const char* message;
    };
    // Times must be non-negative numbers, so "soon", "-1" and "nan" fail. The value is split at
    // its first colon: "3::" is the ':' key, and "4:a b:c" types text holding a space and a colon.
    // Empty key names and empty text are refused.
    const Case cases[] = {
        {{}, true, ""},
        {{"--screenshot", "1.5:/tmp/a.png", "--screenshot", "3:b.png", "--tap", "2:160,240", "--quit-after", "4"}, true, ""},
        {{"--screenshot", "1.5"}, false, "--screenshot wants SECONDS:FILE"},
        {{"--screenshot", "soon:a.png"}, false, "--screenshot wants SECONDS:FILE"},
        {{"--screenshot", "-1:a.png"}, false, "--screenshot wants SECONDS:FILE"},
        {{"--tap", "1:160"}, false, "--tap wants SECONDS:X,Y"},
        {{"--tap", "1:a,b"}, false, "--tap wants SECONDS:X,Y"},
        {{"--key", "1:Return", "--key", "2:x", "--key", "3::", "--type", "4:a b:c"}, true, ""},
        {{"--key", "1:"}, false, "--key wants SECONDS:KEY"},
        {{"--key", "1:Enterprise"}, false, "--key wants SECONDS:KEY"}, // no such key
        {{"--key", "1:return"}, false, "--key wants SECONDS:KEY"},     // Qt's spelling only
        {{"--key", "Return"}, false, "--key wants SECONDS:KEY"},
        {{"--type", "1:"}, false, "--type wants SECONDS:TEXT"},
        {{"--type", "-2:abc"}, false, "--type wants SECONDS:TEXT"},
        {{"--quit-after", "nan"}, false, "--quit-after wants SECONDS"},
        {{"--fullscreen"}, false, "Unknown option 'fullscreen'"},
        {{"stray"}, false, "Unexpected argument: stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString error;
        // "boing" stands in as the program name that fromArguments skips.
        const auto run = UnattendedRun::fromArguments(QStringList{"boing"} + c.arguments, &error);
        EXPECT_EQ(run.has_value(), c.accepted);
        if (!c.accepted) {
            // Each rejection names the faulty option and is followed by the usage, which ends in
            // the quit-after form.
            EXPECT_THAT(error.toStdString(), HasSubstr(c.message));
            EXPECT_THAT(error.toStdString(), HasSubstr("--quit-after <SECONDS>")) << "the usage follows";
        }
    }
    QString error;
    // Tap coordinates may be fractional, and each tap keeps its point as given.
    const auto run = UnattendedRun::fromArguments({"boing", "--tap", "2:160.5,240", "--quit-after", "4"}, &error);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->taps().size(), 1u);
    EXPECT_EQ(run->taps()[0].point, QPointF(160.5, 240));
    EXPECT_EQ(run->quitAfter(), 4.0);
}

TEST(UnattendedRunOptions, KeysByQtNameOrCharacter)
{
    using Key = UnattendedRun::Key;
    struct Row {
        int line;
        const char* name;
        std::optional<Key> key;
    };
    // Named keys give the Qt key and the text they type, and movement keys type nothing. A single
    // character maps to its key code, whatever its case. A character with no Qt key, such as the
    // euro sign, keeps only its text, and names are matched with case.
    const Row rows[] = {
        {__LINE__, "Return", Key{Qt::Key_Return, "\r"}},
        {__LINE__, "Escape", Key{Qt::Key_Escape, "\x1b"}},
        {__LINE__, "Tab", Key{Qt::Key_Tab, "\t"}},
        {__LINE__, "Backspace", Key{Qt::Key_Backspace, "\b"}},
        {__LINE__, "Left", Key{Qt::Key_Left, ""}},   // moves, types nothing
        {__LINE__, "Space", Key{Qt::Key_Space, " "}}, // a named key that types
        {__LINE__, "a", Key{Qt::Key_A, "a"}},          // the character, as typed
        {__LINE__, "A", Key{Qt::Key_A, "A"}},
        {__LINE__, "7", Key{Qt::Key_7, "7"}},
        {__LINE__, "\u00e9", Key{Qt::Key_Eacute, "\u00e9"}},
        {__LINE__, "\u20ac", Key{Qt::Key_unknown, "\u20ac"}}, // beyond Latin-1: text only
        {__LINE__, "Key_Return", std::nullopt},                 // the name without its prefix
        {__LINE__, "Ctrl+A", std::nullopt},
        {__LINE__, "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The whole optional is compared, so a refused name must give nullopt and an accepted one
        // must match both key and text.
        EXPECT_EQ(UnattendedRun::keyNamed(QString::fromUtf8(row.name)), row.key);
    }
}

class UnattendedRunTest : public ManualClockTest { };

TEST_F(UnattendedRunTest, TapsAndScreenshotsHappenAtTheirSeconds)
{
    Application& app = Application::sharedApplication();
    Window window(QRectF(0, 0, 320, 480));
    // The window is blue and the button green. Scene point (150, 225), used by both the tap and
    // the screenshot check, lies inside the button (100 to 200, 200 to 250).
    window.setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
    window.makeKeyAndVisible();
    auto* button = window.addSubview(std::make_unique<Button>(QRectF(100, 200, 100, 50)));
    button->setBackgroundColor(Color::colorWithRed(0, 1, 0, 1));
    std::vector<double> pressTimes;
    // One target runs on both TouchDown and TouchUpInside, so a single tap records its press time
    // and its release time.
    button->addTarget([&](Control&) { pressTimes.push_back(clock.now()); }, Control::TouchDown | Control::TouchUpInside);

    QTemporaryDir dir;
    const QString shot = dir.filePath("shots/screen.png");
    QString error;
    // The screenshot goes into a "shots" subfolder that does not exist yet.
    const auto run = UnattendedRun::fromArguments({"boing", "--tap", "2:150,225", "--screenshot", "1:" + shot}, &error);
    ASSERT_TRUE(run) << error.toStdString();
    ScreenView screen(app.scene());
    screen.show();
    run->start(app, screen); // taps are mouse clicks in the screen's window

    // 0.99 s is just short of the screenshot's second, and the next 0.01 reaches it exactly.
    clock.advance(0.99);
    EXPECT_FALSE(QFile::exists(shot));
    clock.advance(0.01);
    const QImage image(shot);
    // The image is 320 by 480, one pixel per window point, whatever size the screen view itself
    // has.
    ASSERT_EQ(image.size(), QSize(320, 480)) << "one pixel per point, in a folder made for it";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(150, 225), QColor(Qt::green));

    clock.advance(5);
    // The tap presses at 2 s and releases 0.1 s later, giving the two recorded times.
    EXPECT_THAT(pressTimes, ElementsAre(2.0, DoubleNear(2.1, 1e-9)));
    EXPECT_EQ(app.activeTouchCount(), 0u);
}

TEST_F(UnattendedRunTest, KeysAndTypingReachTheFocusedFieldInTheScene)
{
    Application& app = Application::sharedApplication();
    Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    // The field has no parent; setWidget hands it to the proxy, which is a child item of the
    // window.
    auto* field = new QLineEdit;
    auto* proxy = new QGraphicsProxyWidget(&window);
    proxy->setWidget(field);
    proxy->setGeometry(QRectF(20, 100, 280, 30));
    ScreenView screen(app.scene());
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });

    QString error;
    // The tap at (100, 115) falls inside the field's proxy (20 to 300, 100 to 130). At 2 s the
    // text with its non-ASCII letter is typed, at 3 s Backspace removes the '!', and at 4 s Return
    // fires returnPressed once.
    const auto run = UnattendedRun::fromArguments(
        {"boing", "--tap", "1:100,115", "--type", "2:Hello, w\u00f6rld!", "--key", "3:Backspace", "--key", "4:Return"},
        &error);
    ASSERT_TRUE(run) << error.toStdString();
    run->start(app, screen);

    clock.advance(2);
    // The proxy holding focus shows that the 1 s tap, played through the screen view, reached the
    // embedded field.
    EXPECT_TRUE(proxy->hasFocus()) << "the tap went to the field";
    EXPECT_EQ(field->text(), QString::fromUtf8("Hello, w\u00f6rld!"));
    clock.advance(1);
    EXPECT_EQ(field->text(), QString::fromUtf8("Hello, w\u00f6rld"));
    EXPECT_EQ(returns, 0);
    clock.advance(1);
    EXPECT_EQ(returns, 1);
}
