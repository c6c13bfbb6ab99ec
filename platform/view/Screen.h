#pragma once

#include <QRectF>

// The phone's screen: 320 x 480 points, the coordinate space of the windows
// and of screenshots (one pixel per point).
class Screen {
public:
    static const Screen& mainScreen();

    QRectF bounds() const { return {0, 0, 320, 480}; }
    // The screen less the status bar, when it is shown.
    QRectF applicationFrame() const;

private:
    Screen() = default;
};
