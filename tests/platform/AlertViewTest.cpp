/*
 * Drives alerts and action sheets with taps and the Return and Escape keys, and checks that the
 * delegate hears each choice once, under the button numbering each kind uses. It also checks that
 * the chosen view goes away when posted run-loop work drains and hands the key window back.
 * AlertTest activates the shared scene so key events reach its focus item and makes its own window
 * key. Teardown deactivates the scene and drains posted work so no alert outlives the test.
 */
#include "platform/core/RunLoop.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/ActionSheetDelegate.h"
#include "platform/view/AlertView.h"
#include "platform/view/AlertViewDelegate.h"
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/Toolbar.h"
#include "platform/view/Window.h"
#include "support/ManualClockFixture.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPointer>

#include <vector>

using namespace testing;

namespace {
struct AlertRecorder : AlertViewDelegate {
    // Clicked indexes in order, compared whole so extra or repeated clicks show up.
    std::vector<int> clicks;
    void alertView(AlertView&, int clickedButtonAtIndex) override { clicks.push_back(clickedButtonAtIndex); }
};

struct SheetRecorder : ActionSheetDelegate {
    std::vector<int> clicks;
    void actionSheet(ActionSheet&, int clickedButtonAtIndex) override { clicks.push_back(clickedButtonAtIndex); }
};

// Keys reach the scene as the screen's view forwards them: to the scene's
// focus item, which needs an active scene (a shown screen makes it so).
void pressKey(int key)
{
    // Sends a press and then a release, as a real key would.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&Application::sharedApplication().scene(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&Application::sharedApplication().scene(), &release);
}

void tap(const QPointF& point)
{
    // Touch 1 begins and ends at the same point, a tap for any button under it.
    Application::sharedApplication().sendTouch(1, Touch::Phase::Began, point);
    Application::sharedApplication().sendTouch(1, Touch::Phase::Ended, point);
}

QPointF centreOnScreen(const Button& button)
{
    // Converts to the null view's coordinates, the ones tap sends its points in.
    return button.convertPointToView(button.bounds().center(), nullptr);
}

class AlertTest : public ManualClockTest {
protected:
    AlertTest()
    {
        // Without an active scene, key events never reach its focus item.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&Application::sharedApplication().scene(), &activate);
        screen.makeKeyAndVisible();
    }
    ~AlertTest() override
    {
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&Application::sharedApplication().scene(), &deactivate);
        // Runs any alert deletion still posted, so the next test starts with none.
        RunLoop::drainPosted();
    }

    AlertView* showAlert(AlertRecorder& recorder, std::optional<QString> cancel, QStringList others)
    {
        // The alert is owned by the framework once shown, and the returned pointer dies when
        // posted work drains, so callers hold it in a QPointer.
        return AlertView::show(std::make_unique<AlertView>(QStringLiteral("Whoops"), QStringLiteral("That page could not be loaded."),
                                                           &recorder, cancel, others));
    }

    Window screen{QRectF(0, 0, 320, 480)};
};

TEST_F(AlertTest, EachWayOfChoosingCallsTheDelegateExactlyOnce)
{
    enum class Input { TapFirst, TapLast, Return, Escape };
    struct Case {
        int line;
        std::optional<QString> cancel;
        QStringList others;
        Input input;
        std::vector<int> clicks;
    };
    const QString cancel = QStringLiteral("Cancel");
    const Case cases[] = {
        {__LINE__, cancel, {"Call"}, Input::TapFirst, {0}}, // the cancel button is index 0
        {__LINE__, cancel, {"Call"}, Input::TapLast, {1}},
        {__LINE__, cancel, {"Call"}, Input::Return, {1}},  // Return: the first other button
        {__LINE__, cancel, {"Call"}, Input::Escape, {0}},
        {__LINE__, cancel, {"A", "B"}, Input::TapLast, {2}}, // stacked: the others, then cancel at the bottom
        {__LINE__, cancel, {"A", "B"}, Input::Return, {1}},
        {__LINE__, cancel, {}, Input::Return, {0}},        // Return without others: cancel
        {__LINE__, std::nullopt, {"Ok"}, Input::Return, {0}}, // no cancel: the others count from 0
        {__LINE__, std::nullopt, {"Ok"}, Input::Escape, {}},  // Escape without cancel: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AlertRecorder recorder;
        // The QPointer goes null when the alert is deleted, which the end of the loop checks.
        QPointer<AlertView> alert = showAlert(recorder, c.cancel, c.others);
        ASSERT_TRUE(alert);
        EXPECT_EQ(Application::sharedApplication().keyWindow(), alert->window());
        // Button 0 and the last button, whose indexes follow the numbering in the cases above.
        const QPointF first = centreOnScreen(*alert->buttonAtIndex(0));
        const QPointF last = centreOnScreen(*alert->buttonAtIndex(alert->numberOfButtons() - 1));
        const auto send = [&] {
            switch (c.input) {
            case Input::TapFirst: return tap(first);
            case Input::TapLast: return tap(last);
            case Input::Return: return pressKey(Qt::Key_Return);
            case Input::Escape: return pressKey(Qt::Key_Escape);
            }
        };
        // Sending the same input twice checks that the second one is ignored.
        send();
        send();
        EXPECT_EQ(recorder.clicks, c.clicks);
        // Escape without a cancel button chooses nothing; Return then picks index 0, so the count
        // below is still 1.
        if (c.clicks.empty()) {
            ASSERT_TRUE(alert->isVisible()) << "an alert that nothing chose stays";
            pressKey(Qt::Key_Return);
        }
        // Whatever follows in the same turn chooses nothing more.
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Escape);
        tap(first);
        // Choosing the alert again in the same turn adds no click.
        EXPECT_EQ(recorder.clicks.size(), 1u);
        // The alert is deleted only when posted work runs, and the app's window becomes key again.
        RunLoop::drainPosted();
        EXPECT_FALSE(alert) << "the alert goes at the end of the turn";
        EXPECT_EQ(Application::sharedApplication().keyWindow(), &screen);
    }
}

TEST_F(AlertTest, TheFrontAlertOfTwoTakesTheKeysAndTheOneBelowGetsThemBack)
{
    AlertRecorder back, front;
    QPointer<AlertView> first = showAlert(back, QStringLiteral("Cancel"), {"Back"});
    QPointer<AlertView> second = showAlert(front, QStringLiteral("Cancel"), {"Front"});
    // Return goes to the front alert and picks its first other button, index 1.
    pressKey(Qt::Key_Return);
    EXPECT_THAT(front.clicks, ElementsAre(1));
    EXPECT_THAT(back.clicks, IsEmpty());
    // Once the front alert is deleted, the one behind takes the keys, so Escape picks its cancel,
    // index 0.
    RunLoop::drainPosted();
    EXPECT_FALSE(second);
    ASSERT_TRUE(first);
    pressKey(Qt::Key_Escape);
    EXPECT_THAT(back.clicks, ElementsAre(0));
    EXPECT_THAT(front.clicks, ElementsAre(1));
}

TEST_F(AlertTest, AnAlertCoversTheWindowsBelowItForTouches)
{
    // A button covering the whole app window, to see whether taps get past the alert.
    Button* below = screen.addSubview(std::make_unique<Button>(QRectF(0, 0, 320, 480)));
    int belowTaps = 0;
    below->addTarget([&](Control&) { ++belowTaps; }, Control::TouchUpInside);
    AlertRecorder recorder;
    AlertView* alert = showAlert(recorder, QStringLiteral("Ok"), {});
    // The tap lands on the button's area but the alert swallows it.
    tap(QPointF(10, 10));
    EXPECT_EQ(belowTaps, 0);
    // Chooses the alert in code, without a touch or key.
    alert->clickButtonAtIndex(0);
    tap(QPointF(10, 10));
    EXPECT_EQ(belowTaps, 1) << "a chosen alert no longer covers the screen";
}

TEST_F(AlertTest, AnActionSheetNumbersDestructiveThenOthersThenCancel)
{
    struct Case {
        int line;
        std::optional<QString> destructive;
        std::vector<QString> titlesByIndex;
    };
    const Case cases[] = {
        {__LINE__, std::nullopt, {"Launch Safari", "Email link", "Cancel"}},
        {__LINE__, QStringLiteral("Delete"), {"Delete", "Launch Safari", "Email link", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Tries every index in turn, with a fresh toolbar, recorder and sheet each time.
        for (int chosen = 0; chosen < int(c.titlesByIndex.size()); ++chosen) {
            SCOPED_TRACE(chosen);
            // A toolbar along the bottom of the screen: 436 + 44 = 480.
            Toolbar toolbar(QRectF(0, 436, 320, 44));
            SheetRecorder recorder;
            QPointer<ActionSheet> sheet = ActionSheet::showFromToolbar(
                std::make_unique<ActionSheet>(std::nullopt, &recorder, QStringLiteral("Cancel"), c.destructive,
                                              QStringList{"Launch Safari", "Email link"}),
                toolbar);
            ASSERT_EQ(sheet->numberOfButtons(), int(c.titlesByIndex.size()));
            EXPECT_EQ(sheet->cancelButtonIndex(), int(c.titlesByIndex.size()) - 1);
            // Lets the panel finish sliding up before tapping, so the buttons are inside it.
            clock.advance(ActionSheet::slideDuration);
            const Button* button = sheet->buttonAtIndex(chosen);
            EXPECT_EQ(button->currentTitle(), c.titlesByIndex[std::size_t(chosen)]);
            EXPECT_TRUE(sheet->panelRect().contains(centreOnScreen(*button))) << "the panel has slid up";
            // Two taps and an Escape still give exactly one click.
            tap(centreOnScreen(*button));
            tap(centreOnScreen(*button));
            pressKey(Qt::Key_Escape);
            EXPECT_THAT(recorder.clicks, ElementsAre(chosen));
            // The panel slides back down, and then the posted deletion runs.
            clock.advance(ActionSheet::slideDuration);
            RunLoop::drainPosted();
            EXPECT_FALSE(sheet);
        }
    }
}

TEST_F(AlertTest, EscapeCancelsAnActionSheet)
{
    Toolbar toolbar(QRectF(0, 436, 320, 44));
    SheetRecorder recorder;
    // One other button and a cancel, so cancel is index 1.
    ActionSheet::showFromToolbar(std::make_unique<ActionSheet>(QStringLiteral("Share"), &recorder, QStringLiteral("Cancel"),
                                                               std::nullopt, QStringList{"Email link"}),
                                 toolbar);
    // Escape works with no clock advance, while the sheet is still sliding in.
    pressKey(Qt::Key_Escape);
    EXPECT_THAT(recorder.clicks, ElementsAre(1));
    clock.advance(ActionSheet::slideDuration);
    RunLoop::drainPosted();
    // After sliding out and draining, the app's window is key again.
    EXPECT_EQ(Application::sharedApplication().keyWindow(), &screen);
}
} // namespace
