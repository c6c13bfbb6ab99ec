#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/ScreenView.h"
#include "platform/view/UnattendedRun.h"
#include "platform/view/Window.h"
#include "support/ManualClockFixture.h"

#include <QImage>
#include <QTemporaryDir>

using namespace testing;

TEST(UnattendedRunOptions, AcceptsExactlyTheThreeOptions)
{
    struct Case {
        QStringList arguments;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--screenshot", "1.5:/tmp/a.png", "--screenshot", "3:b.png", "--tap", "2:160,240", "--quit-after", "4"}, true, ""},
        {{"--screenshot", "1.5"}, false, "--screenshot wants SECONDS:FILE"},
        {{"--screenshot", "soon:a.png"}, false, "--screenshot wants SECONDS:FILE"},
        {{"--screenshot", "-1:a.png"}, false, "--screenshot wants SECONDS:FILE"},
        {{"--tap", "1:160"}, false, "--tap wants SECONDS:X,Y"},
        {{"--tap", "1:a,b"}, false, "--tap wants SECONDS:X,Y"},
        {{"--quit-after", "nan"}, false, "--quit-after wants SECONDS"},
        {{"--fullscreen"}, false, "Unknown option 'fullscreen'"},
        {{"stray"}, false, "Unexpected argument: stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString error;
        const auto run = UnattendedRun::fromArguments(QStringList{"boing"} + c.arguments, &error);
        EXPECT_EQ(run.has_value(), c.accepted);
        if (!c.accepted) {
            EXPECT_THAT(error.toStdString(), HasSubstr(c.message));
            EXPECT_THAT(error.toStdString(), HasSubstr("--quit-after <SECONDS>")) << "the usage follows";
        }
    }
    QString error;
    const auto run = UnattendedRun::fromArguments({"boing", "--tap", "2:160.5,240", "--quit-after", "4"}, &error);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->taps().size(), 1u);
    EXPECT_EQ(run->taps()[0].point, QPointF(160.5, 240));
    EXPECT_EQ(run->quitAfter(), 4.0);
}

class UnattendedRunTest : public ManualClockTest { };

TEST_F(UnattendedRunTest, TapsAndScreenshotsHappenAtTheirSeconds)
{
    Application& app = Application::sharedApplication();
    Window window(QRectF(0, 0, 320, 480));
    window.setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
    window.makeKeyAndVisible();
    auto* button = window.addSubview(std::make_unique<Button>(QRectF(100, 200, 100, 50)));
    button->setBackgroundColor(Color::colorWithRed(0, 1, 0, 1));
    std::vector<double> pressTimes;
    button->addTarget([&](Control&) { pressTimes.push_back(clock.now()); }, Control::TouchDown | Control::TouchUpInside);

    QTemporaryDir dir;
    const QString shot = dir.filePath("shots/screen.png");
    QString error;
    const auto run = UnattendedRun::fromArguments({"boing", "--tap", "2:150,225", "--screenshot", "1:" + shot}, &error);
    ASSERT_TRUE(run) << error.toStdString();
    ScreenView screen(app.scene());
    screen.show();
    run->start(app, screen);

    clock.advance(0.99);
    EXPECT_FALSE(QFile::exists(shot));
    clock.advance(0.01);
    const QImage image(shot);
    ASSERT_EQ(image.size(), QSize(320, 480)) << "one pixel per point, in a folder made for it";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(150, 225), QColor(Qt::green));

    clock.advance(5);
    EXPECT_THAT(pressTimes, ElementsAre(2.0, DoubleNear(2.1, 1e-9)));
    EXPECT_EQ(app.activeTouchCount(), 0u);
}
