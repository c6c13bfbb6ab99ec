/*
 * Counts each report an ad makes to its ad delegate, so tests can wait on or check loads and
 * clicks; outcomes() and clickOutcomes() add the two possible endings of a load or a click.
 */
#pragma once

#include "tavo/ads/TavoAd.h"
#include "tavo/ads/TavoAdDelegate.h"

#include <optional>

// Records what ads report to their controller.
struct AdReports : TavoAdDelegate {
    int loads = 0;
    int failures = 0;
    int clickSuccesses = 0;
    int clickFailures = 0;
    std::optional<JSONValue> clickResponse;

    int outcomes() const { return loads + failures; }
    int clickOutcomes() const { return clickSuccesses + clickFailures; }

    QSizeF adSize() override { return {320, 44}; }
    void adDidFailToLoad(TavoAd&) override { ++failures; }
    void adDidLoad(TavoAd&) override { ++loads; }
    void clickDidSucceed(TavoAd&, const std::optional<JSONValue>& response) override
    {
        ++clickSuccesses;
        // Keeps only the latest success's response, so a success without one leaves it empty.
        clickResponse = response;
    }
    void clickDidFail(TavoAd&) override { ++clickFailures; }
};
