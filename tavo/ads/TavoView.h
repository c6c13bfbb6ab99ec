#pragma once

#include "platform/view/View.h"

#include <QString>

#include <memory>

class TavoDelegate;

// The ad component's public surface: an ad view that fetches its first ad
// at once and shows banners inside itself, and can be asked for fresh ads.
//
// The application holds the view (a std::unique_ptr) until it adds it to
// its own view, which then owns it. It is told of the first ad through its
// delegate (didReceiveAd() or didFailToReceiveAd()) and places the view
// itself: the view is made at (0, 0, 320, 48) and banners take the size it
// has when they arrive. The delegate is not owned and must outlive the view.
class TavoView : public View {
    Q_OBJECT

public:
    // A new ad view, its first ad request already on the way.
    static std::unique_ptr<TavoView> requestAdWithDelegate(TavoDelegate* delegate);
    // Asks for a replacement ad; the component spaces them 30 seconds apart
    // at least and keeps a full-banner picture.
    virtual void requestFreshAd() = 0;
    // The component's version, "20090617".
    static QString version();

    // Privacy switches of the publisher, for every ad view of the program
    // and every request from now on. Off, no position is read or sent, or
    // the device identifier is not sent (neither "isu" nor "X-TAVO-ISU").
    // Both are on by default; a user turns them off with TAVO_SEND_LOCATION=0
    // and TAVO_SEND_DEVICE_ID=0, which the publisher cannot turn back on.
    static void setSendsLocation(bool sends);
    static void setSendsDeviceIdentifier(bool sends);

protected:
    explicit TavoView(const QRectF& frame);
};
