#pragma once

#include "platform/graphics/Color.h"
#include "platform/device/Location.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

class TavoView;

// What an application that shows ads tells the ad component: the publisher
// identifier, optional targeting data and display settings; and what it is
// told: the first ad's arrival or failure, full-screen pages coming and
// going.
//
// Only publisherId() must be implemented. Every other operation has a
// default that means "not implemented" (nothing, or an empty body), and the
// component then uses its own default. For most questions answering nothing
// and not implementing the question come to the same; for location() they
// do not, so its answer says which it is.
//
// The component never owns its delegate: the ad view's controller and every
// ad only point at it. The application keeps it alive as long as the ad view
// it gave it to. Main thread only.
class TavoDelegate {
public:
    // The answer to location(): the question is not implemented (the
    // component may then read the device's own location), it is implemented
    // and there is no location (nothing is sent), or a location.
    class LocationAnswer {
    public:
        static LocationAnswer notImplemented() { return LocationAnswer(false, std::nullopt); }
        static LocationAnswer noLocation() { return LocationAnswer(true, std::nullopt); }
        static LocationAnswer answer(const Location& location) { return LocationAnswer(true, location); }

        bool isImplemented() const { return m_implemented; }
        // The location given; nothing when not implemented or no location.
        const std::optional<Location>& location() const { return m_location; }

    private:
        LocationAnswer(bool implemented, std::optional<Location> location)
            : m_implemented(implemented)
            , m_location(std::move(location))
        {
        }
        bool m_implemented;
        std::optional<Location> m_location;
    };

    virtual ~TavoDelegate() = default;

    // Request parameter "s". Answering nothing makes the ad request go out
    // without any parameters.
    virtual std::optional<QString> publisherId() = 0;

    // The ad view's first ad has loaded, or has failed. At most one of the
    // two, once per ad view; the application may drop the view in the call.
    virtual void didReceiveAd(TavoView& adView) { }
    virtual void didFailToReceiveAd(TavoView& adView) { }

    // Banner background; default red 0.443, green 0.514, blue 0.631.
    virtual std::optional<Color> adBackgroundColor() { return std::nullopt; }
    // Banner text; default white.
    virtual std::optional<Color> primaryTextColor() { return std::nullopt; }
    // Secondary text of rich ads; default white.
    virtual std::optional<Color> secondaryTextColor() { return std::nullopt; }
    // true: a gray spinner during a click instead of a white one.
    virtual std::optional<bool> useGraySpinner() { return std::nullopt; }

    // Only with true is any location read or sent, and only while the
    // privacy switches allow it (TavoView::setSendsLocation, TAVO_SEND_LOCATION).
    virtual std::optional<bool> mayAskForLocation() { return std::nullopt; }
    // The application's own location, sent instead of the device's.
    virtual LocationAnswer location() { return LocationAnswer::notImplemented(); }

    // true: ask the server for test ads ("m" = "test").
    virtual std::optional<bool> useTestAd() { return std::nullopt; }
    // The action wanted for a test ad ("test_action").
    virtual std::optional<QString> testAdAction() { return std::nullopt; }

    // Demographics: "d[pc]", "d[ac]", "d[dob]" (as "yyyyMMdd"), "d[gender]".
    virtual std::optional<QString> postalCode() { return std::nullopt; }
    virtual std::optional<QString> areaCode() { return std::nullopt; }
    virtual std::optional<QDate> dateOfBirth() { return std::nullopt; }
    virtual std::optional<QString> gender() { return std::nullopt; }
    // "k" and "search".
    virtual std::optional<QString> keywords() { return std::nullopt; }
    virtual std::optional<QString> searchString() { return std::nullopt; }

    // Style and tint of the bars of the embedded browser and search page.
    virtual std::optional<std::int32_t> embeddedWebViewBarStyle() { return std::nullopt; }
    virtual std::optional<Color> embeddedWebViewTintColor() { return std::nullopt; }

    // A landing page is about to take over the screen, and has gone.
    virtual void willPresentFullScreenModal() { }
    virtual void didDismissFullScreenModal() { }

    // A complete URL that replaces the ad request endpoint (the configured
    // ".../ad_source.php"); the query is appended after "?".
    virtual std::optional<QString> adserverEndpoint() { return std::nullopt; }
};
