#pragma once

#include "View.h"

// A view at the root of a view tree, shown on the screen. Windows stack in
// the order they were made key; the key window takes the touches, and a new
// key window covers the screen above the previous one until it goes, when
// the previous one is key again.
class Window : public View {
    Q_OBJECT

public:
    explicit Window(const QRectF& frame);
    ~Window() override;

    // Puts the window on the screen above the others and makes it key.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // A window passes touches on to the application.
    Responder* nextResponder() const override;
};
