#pragma once

#include "json/JSONValue.h"

#include <QSizeF>
#include <QString>

#include <optional>

class TavoAd;

// What an ad requires of its controller: where it reports its outcome and
// the outcome of its clicks. Each report about a final outcome is made with
// the ad kept alive until the end of the run-loop turn, so the controller
// may drop the ad inside the call. Main thread only.
class TavoAdDelegate {
public:
    virtual ~TavoAdDelegate() = default;

    // The size of the ad view, for ads that lay themselves out.
    virtual QSizeF adSize() = 0;
    // The ad failed (state 7).
    virtual void adDidFailToLoad(TavoAd& ad) = 0;
    // The ad is ready for display (state 6).
    virtual void adDidLoad(TavoAd& ad) = 0;
    // The click report was answered; response is the answer when it was a
    // JSON object, else nothing.
    virtual void clickDidSucceed(TavoAd& ad, const std::optional<JSONValue>& response) = 0;
    // The click report failed or got an empty answer.
    virtual void clickDidFail(TavoAd& ad) = 0;
    // A search ad was tapped. Optional.
    virtual void displaySearchWithAd(TavoAd& ad, const std::optional<QString>& placeholderText,
                                     const std::optional<QString>& webpageURL)
    {
    }
};
