#pragma once

#include "TestPublisher.h"

#include <functional>

// A publisher that counts the first ad's outcomes and can act inside the
// calls (place the view, drop it).
struct ViewPublisher : TestPublisher {
    int received = 0;
    int failed = 0;
    std::function<void(TavoView&)> onReceive;
    std::function<void(TavoView&)> onFail;

    void didReceiveAd(TavoView& adView) override
    {
        ++received;
        if (onReceive)
            onReceive(adView);
    }
    void didFailToReceiveAd(TavoView& adView) override
    {
        ++failed;
        if (onFail)
            onFail(adView);
    }
    int outcomes() const { return received + failed; }
};
