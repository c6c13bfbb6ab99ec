/*
 * One shared screen is made on first use, and its application frame starts below the status bar's
 * height.
 */
#include "Screen.h"

#include "Application.h"

const Screen& Screen::mainScreen()
{
    static const Screen screen;
    return screen;
}

QRectF Screen::applicationFrame() const
{
    const QRectF statusBar = Application::sharedApplication().statusBarFrame();
    return bounds().adjusted(0, statusBar.height(), 0, 0);
}
