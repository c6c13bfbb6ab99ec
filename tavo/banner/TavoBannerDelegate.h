#pragma once

#include "json/JSONValue.h"

class TavoSingleAdView;

// What a banner view requires of whoever placed it (the ad controller):
// where a tap that has become a click is reported. Main thread only.
class TavoBannerDelegate {
public:
    virtual ~TavoBannerDelegate() = default;

    // The banner was tapped; data, when given, is the click's interaction
    // data, such as {"interactions": [records...]}.
    virtual void click(TavoSingleAdView& view) = 0;
    virtual void click(TavoSingleAdView& view, const JSONValue& data) = 0;
};
