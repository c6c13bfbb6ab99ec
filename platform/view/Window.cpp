/*
 * A window starts hidden and leaves key status and the responder chain to the shared Application.
 * Its destructor tells the application, if one exists, that this window is going.
 */
#include "Window.h"

#include "Application.h"

Window::Window(const QRectF& frame)
    : View(frame)
{
    setHidden(true);
}

Window::~Window()
{
    if (Application* application = Application::existingApplication())
        application->windowWillGo(this);
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    Application::sharedApplication().makeKey(this);
}

bool Window::isKeyWindow() const
{
    return Application::sharedApplication().keyWindow() == this;
}

Responder* Window::nextResponder() const
{
    return &Application::sharedApplication();
}
