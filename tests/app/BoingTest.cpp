/*
 * Checks the sound-board application from its interface file to its sounds. Loading MainWindow
 * builds the delegate, controller and window, with every slot filled before the banner's request
 * is built. Launch then puts the screen in the shown key window, and each button plays only its
 * own slot. The SoundEffect wrapper is checked on playable, missing and unplayable files. The
 * class registry of InterfaceFile is global state shared by all tests, and waitFor spins a real
 * event loop for the asynchronous audio.
 */
#include "Classes/Boing_AppDelegate.h"
#include "Classes/Boing_ViewController.h"
#include "Classes/SoundEffect.h"

#include "ads/AdViewTest.h"
#include "platform/view/Application.h"
#include "platform/core/Bundle.h"
#include "platform/view/Button.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace testing;

namespace {
// Spins the event loop until condition holds or ten seconds pass.
bool waitFor(const std::function<bool()>& condition)
{
    // The 5 ms poll quits the loop once the condition holds. The ten-second single shot ends it
    // otherwise, and the final re-check then returns false.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit); // reaper: fail, never hang
    // A condition that already holds returns without entering the loop at all.
    if (!condition())
        loop.exec();
    return condition();
}

// The screen asks for a banner as it loads: here the ad component has its
// files in a fresh folder and no ad server (the first ad fails at once).
class SoundBoardTest : public AdViewTest {
protected:
    // Set in the constructor, before any test body loads the interface, so the request made while
    // the screen loads already sees it.
    SoundBoardTest() { setEnvironment("TAVO_AD_SERVER_URL", "none:ad_source.php"); }

    // Maps the class names used in the interface file to real types once per suite. Because the
    // registry is global, a test that swaps a name must put it back.
    static void SetUpTestSuite()
    {
        InterfaceFile::registerClass<Boing_AppDelegate>(QStringLiteral("Boing_AppDelegate"));
        InterfaceFile::registerClass<Boing_ViewController>(QStringLiteral("Boing_ViewController"));
    }

    // Loads the application's own interface file, as launching does.
    std::unique_ptr<Boing_AppDelegate> loadMainInterface()
    {
        // EXPECT rather than ASSERT because gtest allows ASSERT only in void functions. value_or
        // lets load run and report its error instead of dereferencing an empty optional.
        const auto path = Bundle::main().pathForResource(QStringLiteral("MainWindow"), QStringLiteral("json"));
        EXPECT_TRUE(path.has_value());
        QString error;
        std::unique_ptr<InterfaceObject> root = InterfaceFile::load(path.value_or(QString()), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        std::unique_ptr<Boing_AppDelegate> delegate;
        InterfaceObject::takeAs(root, delegate);
        return delegate;
    }

    // Each button carries its slot number as its view tag. dynamic_cast gives null for a
    // non-Button, and the callers assert on that.
    Button* buttonForSlot(Boing_ViewController& controller, int slot)
    {
        return dynamic_cast<Button*>(controller.view()->viewWithTag(slot));
    }
};
}

TEST_F(SoundBoardTest, StartUpFillsTheSlotsThenShowsTheScreenOnLaunch)
{
    std::unique_ptr<Boing_AppDelegate> delegate = loadMainInterface();
    ASSERT_TRUE(delegate);
    Boing_ViewController* controller = delegate->viewController();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(delegate->window());

    // awakeFromNib has filled the slots, in slot order, from the bundle.
    for (int slot = 1; slot <= Boing_ViewController::slotCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(controller->sound(slot));
        EXPECT_TRUE(controller->sound(slot)->isRegistered());
        // The clip name is the slot number padded to two digits: slot 7 must end in "/Clip
        // 07.wav", slot 12 in "/Clip 12.wav".
        EXPECT_THAT(controller->sound(slot)->path().toStdString(),
                    EndsWith(QStringLiteral("/Clip %1.wav").arg(slot, 2, 10, QLatin1Char('0')).toStdString()));
    }
    // Slots count from 1 to slotCount, so 0 and a number past the last slot give null.
    EXPECT_EQ(controller->sound(0), nullptr);
    EXPECT_EQ(controller->sound(25), nullptr);
    // ... while the screen is not yet in the window, nor the window shown.
    EXPECT_EQ(controller->view()->window(), nullptr);
    EXPECT_TRUE(delegate->window()->isHidden());
    EXPECT_NE(Application::sharedApplication().keyWindow(), delegate->window());

    // Launching alone attaches the view, shows the window as key, sets the 320 x 480 frame and
    // hides the status bar.
    delegate->applicationDidFinishLaunching(Application::sharedApplication());
    EXPECT_EQ(controller->view()->window(), delegate->window());
    EXPECT_FALSE(delegate->window()->isHidden());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(controller->view()->frame(), QRectF(0, 0, 320, 480));
    EXPECT_TRUE(Application::sharedApplication().isStatusBarHidden());
}

namespace {
// The application's screen controller, noting how many sound slots are
// filled when the ad component first asks it for its publisher id: the
// moment the banner's request is built.
class SlotCountingViewController : public Boing_ViewController {
public:
    // Static because InterfaceFile creates the instance and the test cannot reach it before load
    // returns. Optional tells "never asked" apart from "asked with zero slots filled".
    static inline std::optional<int> slotsFilledAtFirstAsk;

    std::optional<QString> publisherId() override
    {
        // Only the first request is recorded, so later requests cannot hide an early one.
        if (!slotsFilledAtFirstAsk) {
            int filled = 0;
            for (int slot = 1; slot <= slotCount; ++slot)
                filled += sound(slot) ? 1 : 0;
            slotsFilledAtFirstAsk = filled;
        }
        // Passes on the real id so the banner's request is built as usual.
        return Boing_ViewController::publisherId();
    }
};
}

TEST_F(SoundBoardTest, TheSlotsAreFilledBeforeTheBannerIsAskedFor)
{
    // With the browser's icons at hand the ad request is built at once,
    // inside the screen's loading.
    cacheBrowserIcons();
    // The static outlives each test, so a stale value must be cleared.
    SlotCountingViewController::slotsFilledAtFirstAsk.reset();
    // Registered under the interface file's name so loading builds the subclass. The plain class
    // is restored before any ASSERT can end the test early.
    InterfaceFile::registerClass<SlotCountingViewController>(QStringLiteral("Boing_ViewController"));
    std::unique_ptr<Boing_AppDelegate> delegate = loadMainInterface();
    InterfaceFile::registerClass<Boing_ViewController>(QStringLiteral("Boing_ViewController"));
    ASSERT_TRUE(delegate);
    ASSERT_TRUE(SlotCountingViewController::slotsFilledAtFirstAsk.has_value()) << "the banner was not asked for while loading";
    EXPECT_EQ(*SlotCountingViewController::slotsFilledAtFirstAsk, Boing_ViewController::slotCount);
}

TEST_F(SoundBoardTest, EachButtonPlaysItsOwnSlotAndOnlyThatOne)
{
    std::unique_ptr<Boing_AppDelegate> delegate = loadMainInterface();
    ASSERT_TRUE(delegate);
    delegate->applicationDidFinishLaunching(Application::sharedApplication());
    Boing_ViewController& controller = *delegate->viewController();
    Application& app = Application::sharedApplication();

    for (int slot = 1; slot <= Boing_ViewController::slotCount; ++slot) {
        SCOPED_TRACE(slot);
        Button* button = buttonForSlot(controller, slot);
        ASSERT_TRUE(button);
        // The button lies above the strip kept free for the banner.
        EXPECT_LE(button->frame().bottom(), 436);

        // Converts the button's centre into the coordinates sendTouch is given.
        const QPointF centre = button->convertPointToView(button->bounds().center(), nullptr);
        app.sendTouch(1, Touch::Phase::Began, centre);
        app.sendTouch(1, Touch::Phase::Ended, centre);

        // Counts are cumulative over the outer loop: after pressing slot 3, slots 1 to 3 show 1
        // and slot 4 shows 0. Any stray play therefore shows up at once.
        for (int other = 1; other <= Boing_ViewController::slotCount; ++other)
            EXPECT_EQ(controller.sound(other)->playCount(), other <= slot ? 1 : 0) << "slot " << other;
        // The sound really plays (the audio system also plays without a device).
        EXPECT_TRUE(waitFor([&] { return controller.sound(slot)->isPlaying(); }));
        // Stops the clip before the next press, so sounds do not pile up.
        controller.sound(slot)->effect()->stop();
    }
}

TEST_F(SoundBoardTest, NamedActionsAreTheInterfaceFilesTargets)
{
    // Built directly, without the interface file; awakeFromNib alone fills the slots.
    Boing_ViewController controller;
    controller.awakeFromNib();
    Button sender;
    controller.myAction7(sender);
    controller.actionNamed(QStringLiteral("myAction24"))(sender);
    EXPECT_EQ(controller.sound(7)->playCount(), 1);
    EXPECT_EQ(controller.sound(24)->playCount(), 1);
    // Unknown names give an action that converts to false, both past the last slot and with no
    // number.
    EXPECT_FALSE(controller.actionNamed(QStringLiteral("myAction25")));
    EXPECT_FALSE(controller.actionNamed(QStringLiteral("myAction")));
}

TEST(SoundEffect, PlayAndNoVibrateStartTheSoundAtOnce)
{
    const auto path = Bundle::main().pathForResource(QStringLiteral("Clip 05"), QStringLiteral("wav"));
    ASSERT_TRUE(path);
    // A pointer to member runs both methods through the same checks. A fresh effect each pass
    // starts the play count at zero.
    for (auto play : {&SoundEffect::play, &SoundEffect::noVibrate}) {
        SoundEffect effect(*path);
        ASSERT_TRUE(effect.isRegistered());
        (effect.*play)();
        EXPECT_EQ(effect.playCount(), 1);
        EXPECT_TRUE(waitFor([&] { return effect.isPlaying(); }));
    }
}

TEST(SoundEffect, MissingOrUnplayableFilesStaySilent)
{
    QTemporaryDir dir;
    // A .wav name over text content is registered yet cannot be decoded.
    const QString notSound = dir.filePath(QStringLiteral("Clip 99.wav"));
    QFile file(notSound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF? no, just text pretending to be a sound");
    file.close();

    SoundEffect missing(dir.filePath(QStringLiteral("nothing here.wav")));
    SoundEffect empty{QString()};
    SoundEffect unplayable(notSound);
    for (SoundEffect* effect : {&missing, &empty}) {
        EXPECT_FALSE(effect->isRegistered());
        effect->play();
        effect->noVibrate();
        EXPECT_EQ(effect->playCount(), 0);
        EXPECT_FALSE(effect->isPlaying());
    }
    ASSERT_TRUE(unplayable.isRegistered());
    // QSoundEffect loads asynchronously, so the Error status is awaited before play is tried.
    EXPECT_TRUE(waitFor([&] { return unplayable.effect()->status() == QSoundEffect::Error; }));
    unplayable.play();
    EXPECT_FALSE(unplayable.isPlaying());
}
