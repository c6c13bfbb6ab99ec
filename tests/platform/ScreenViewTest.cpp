/*
 * Checks that a ScreenView shows the application's scene scaled to fit itself and turns mouse and
 * touch-screen input into touches on views, while presses, wheel turns and keys over embedded Qt
 * widgets go to those widgets. Each test builds a 320 by 480 point Window and shows a ScreenView
 * on the shared application's scene. It then sends Qt events to the view's viewport at scene
 * points mapped through the view. It checks the views' touch counters, control actions, and
 * Application::activeTouchCount, which must be back to zero once every touch has ended or been
 * cancelled.
 */
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>

using namespace testing;

namespace {
// Sends one mouse event straight to the viewport, with no event queue in between. A release
// carries no pressed buttons and any other type carries the left button, as Qt reports them. The
// global position is the viewport point mapped to the screen.
void click(ScreenView& view, const QPointF& viewportPoint, QEvent::Type type)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, viewportPoint, view.viewport()->mapToGlobal(viewportPoint), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// A view that notes the touches it is given.
class TouchCountingView : public View {
public:
    using View::View;
    // Each override only counts its calls, so a test can check how many begin, end and cancel
    // phases a view received without looking at the touches.
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    void touchesEnded(const TouchSet&, const Event&) override { ++ended; }
    void touchesCancelled(const TouchSet&, const Event&) override { ++cancelled; }
    int began = 0;
    int ended = 0;
    int cancelled = 0;
};

// A widget placed among the views in a QGraphicsProxyWidget, child of view.
template <typename T>
T* embed(View& view, const QRectF& frame)
{
    // The proxy is created as a child item of the view, so it lives in the view's item tree; the
    // frame is in the view's own coordinates. Only the widget is returned, and tests reach the
    // proxy through graphicsProxyWidget().
    auto* widget = new T;
    auto* proxy = new QGraphicsProxyWidget(&view);
    proxy->setWidget(widget);
    proxy->setGeometry(frame);
    return widget;
}
}

TEST(ScreenView, ScalesThePhoneScreenToFitAndTurnsTheMouseIntoTouches)
{
    Application& app = Application::sharedApplication();
    Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    auto* button = window.addSubview(std::make_unique<Button>(QRectF(100, 200, 100, 50)));
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, Control::TouchUpInside);

    ScreenView view(app.scene());
    view.show();
    // The scene is 320 by 480 and the viewport 640 by 1200, so a factor of 2 fits the width.
    // processEvents delivers the pending show and resize before the transform is read.
    view.resize(640, 1200);
    QApplication::processEvents();
    // Twice the size fits the width; the height keeps the aspect.
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2.0);
    EXPECT_DOUBLE_EQ(view.transform().m22(), 2.0);

    // Scene point (150, 225) is the centre of the button at (100, 200, 100, 50), mapped into
    // viewport pixels so the click lands there whatever the scale.
    const QPointF onButton = view.mapFromScene(QPointF(150, 225));
    click(view, onButton, QEvent::MouseButtonPress);
    // The press alone highlights the button. The release over it then fires TouchUpInside exactly
    // once and leaves no touch active.
    EXPECT_TRUE(button->isHighlighted());
    click(view, onButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(app.activeTouchCount(), 0u);
}

// A text field and a spin box embedded among views: presses, wheel and keys
// over them are Qt's own events for them; presses over views stay touches.
class EmbeddedWidgetTest : public Test {
protected:
    // In scene points the field spans x 20 to 220 and y 120 to 150, and the spin box spans x 20 to
    // 120 and y 180 to 210. The glass covers x 120 to 320 and y 100 to 300, so it overlaps the
    // field from x 120 on. The screen is activated and waited for so that key events reach the
    // focused widget.
    EmbeddedWidgetTest()
        : window(QRectF(0, 0, 320, 480))
        , screen(Application::sharedApplication().scene())
    {
        window.makeKeyAndVisible();
        background = window.addSubview(std::make_unique<TouchCountingView>(QRectF(0, 0, 320, 480)));
        form = background->addSubview(std::make_unique<View>(QRectF(0, 100, 320, 200)));
        field = embed<QLineEdit>(*form, QRectF(20, 20, 200, 30));
        spinBox = embed<QSpinBox>(*form, QRectF(20, 80, 100, 30));
        // In front of the field's right half: a view that takes no touches.
        glass = form->addSubview(std::make_unique<TouchCountingView>(QRectF(120, 0, 200, 200)));
        glass->setUserInteractionEnabled(false);
        screen.show();
        QApplication::setActiveWindow(&screen);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    // Converts a scene point into the viewport pixel that shows it, so the tests can name targets
    // in scene points.
    QPoint onScreen(const QPointF& screenPoint) const { return screen.mapFromScene(screenPoint); }

    // The window is declared before the screen, so it is built first and destroyed last.
    Window window;
    ScreenView screen;
    // Pointers into the window's view tree and into the proxies; the tree holds these objects, and
    // the fixture does not delete them.
    TouchCountingView* background;
    View* form;
    TouchCountingView* glass;
    QLineEdit* field;
    QSpinBox* spinBox;
};

TEST_F(EmbeddedWidgetTest, TypingGoesToTheFieldThatWasClicked)
{
    // Form point (30, 30) is inside the field (20 to 220, 20 to 50). The press goes to the proxy
    // and hitTest finds no view. Form point (300, 150) lies on the glass, yet hitTest returns the
    // form because the glass is skipped.
    EXPECT_EQ(form->pressTargetAt(QPointF(30, 30)), field->graphicsProxyWidget());
    EXPECT_EQ(form->hitTest(QPointF(30, 30)), nullptr) << "no view takes a press over the field";
    EXPECT_EQ(form->hitTest(QPointF(300, 150)), form) << "the glass takes no touches";

    // Scene (40, 135) is form (40, 35), on the field and left of the glass at x 120.
    QTest::mouseClick(screen.viewport(), Qt::LeftButton, {}, onScreen(QPointF(40, 135)));
    EXPECT_TRUE(field->hasFocus());
    // The typed keys build "boi", then "boing", and the backspace leaves "boin", which shows the
    // render in between did not move the focus.
    QTest::keyClicks(screen.viewport(), "boi");
    (void)window.renderToImage(); // a snapshot leaves the focus where it was
    QTest::keyClicks(screen.viewport(), "ng");
    QTest::keyClick(screen.viewport(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "boin");
    EXPECT_EQ(background->began, 0) << "the press was the field's, not a touch";

    // Under the glass, which takes no touches, the field still gets the press.
    field->clear();
    field->clearFocus();
    // Scene (200, 135) is form (200, 35), under the glass (x from 120) and still inside the field
    // (x below 220).
    QTest::mouseClick(screen.viewport(), Qt::LeftButton, {}, onScreen(QPointF(200, 135)));
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(screen.viewport(), "ok");
    EXPECT_EQ(field->text(), "ok");
    EXPECT_EQ(Application::sharedApplication().touchTargetAt(QPointF(200, 135)), nullptr);
}

TEST_F(EmbeddedWidgetTest, WheelTurnsTheSpinBoxAndPressesElsewhereAreTouches)
{
    // Scene (50, 195) is form (50, 95), inside the spin box (20 to 120, 80 to 110). One wheel
    // notch of 120 raises the value from its default 0 by one step.
    const QPoint overSpinBox = onScreen(QPointF(50, 195));
    QWheelEvent wheel(overSpinBox, screen.viewport()->mapToGlobal(overSpinBox), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(screen.viewport(), &wheel);
    EXPECT_EQ(spinBox->value(), 1);

    // Beside the widgets the press is the background's touch, lifted once.
    QTest::mouseClick(screen.viewport(), Qt::LeftButton, {}, onScreen(QPointF(10, 400)));
    EXPECT_EQ(background->began, 1);
    EXPECT_EQ(background->ended, 1);
    EXPECT_EQ(Application::sharedApplication().activeTouchCount(), 0u);
}

TEST_F(EmbeddedWidgetTest, AViewHiddenDuringItsTouchHasItCancelled)
{
    const QPoint point = onScreen(QPointF(10, 400));
    // The mouse is held down so the touch is still active when the view is hidden.
    QTest::mousePress(screen.viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(background->began, 1);
    background->setHidden(true);
    EXPECT_EQ(background->cancelled, 1);
    EXPECT_EQ(Application::sharedApplication().activeTouchCount(), 0u);
    QTest::mouseRelease(screen.viewport(), Qt::LeftButton, {}, point);
    // After the cancel, the release reaches no view, so no end phase follows.
    EXPECT_EQ(background->ended, 0);

    // A render of the view while the mouse is down keeps the touch.
    background->setHidden(false);
    QTest::mousePress(screen.viewport(), Qt::LeftButton, {}, point);
    (void)window.renderToImage();
    QTest::mouseRelease(screen.viewport(), Qt::LeftButton, {}, point);
    // The counters add up across both halves: the earlier cancel stays at one, and this press ends
    // normally.
    EXPECT_EQ(background->cancelled, 1);
    EXPECT_EQ(background->ended, 1);
}

TEST_F(EmbeddedWidgetTest, TouchScreenFingersAreTouchesOfTheViewsTheyGoDownOn)
{
    auto* left = background->addSubview(std::make_unique<TouchCountingView>(QRectF(0, 320, 100, 100)));
    auto* right = background->addSubview(std::make_unique<TouchCountingView>(QRectF(200, 320, 100, 100)));
    // Static, so the touch device is created once for the process, not again for each run of the
    // test.
    static QPointingDevice* const touchScreen = QTest::createTouchDevice();
    const QPoint onLeft = onScreen(QPointF(50, 370));
    const QPoint onRight = onScreen(QPointF(250, 370));
    Application& app = Application::sharedApplication();

    QTest::touchEvent(screen.viewport(), touchScreen).press(0, onLeft);
    // A Qt touch event lists every finger, so finger 0 is sent again as stationary while finger 1
    // goes down.
    QTest::touchEvent(screen.viewport(), touchScreen).stationary(0).press(1, onRight);
    EXPECT_EQ(left->began, 1);
    EXPECT_EQ(right->began, 1);
    EXPECT_EQ(app.activeTouchCount(), 2u);
    QTest::touchEvent(screen.viewport(), touchScreen).release(0, onLeft).release(1, onRight);
    EXPECT_EQ(left->ended, 1);
    EXPECT_EQ(right->ended, 1);
    EXPECT_EQ(app.activeTouchCount(), 0u);
    // Both fingers landed on subviews, so the background behind them received no touch.
    EXPECT_EQ(background->began, 0);
}
