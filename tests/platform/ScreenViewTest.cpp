#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

namespace {
void click(ScreenView& view, const QPointF& viewportPoint, QEvent::Type type)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, viewportPoint, view.viewport()->mapToGlobal(viewportPoint), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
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
    view.resize(640, 1200);
    QApplication::processEvents();
    // Twice the size fits the width; the height keeps the aspect.
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2.0);
    EXPECT_DOUBLE_EQ(view.transform().m22(), 2.0);

    const QPointF onButton = view.mapFromScene(QPointF(150, 225));
    click(view, onButton, QEvent::MouseButtonPress);
    EXPECT_TRUE(button->isHighlighted());
    click(view, onButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(app.activeTouchCount(), 0u);
}
