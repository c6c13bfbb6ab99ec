#pragma once

class Error;
class TavoFlexAd;

// What a rich ad tells whoever waits for it (the ad it belongs to): it is
// built, or it cannot be shown. Exactly one of the two, once. The flex ad
// keeps itself alive until the end of the run-loop turn in which it
// reports, so the delegate may drop it inside the call. Main thread only.
class TavoFlexAdDelegate {
public:
    virtual ~TavoFlexAdDelegate() = default;

    // Every asset has arrived and the views are built into the container.
    virtual void flexAdDidLoad(TavoFlexAd& flexAd) = 0;
    // The ad cannot be shown: its "$" was malformed (kTavoFlexAdErrorDomain,
    // -1) or an asset download failed (that download's own error).
    virtual void flexAd(TavoFlexAd& flexAd, const Error& didFailLoadWithError) = 0;
};
