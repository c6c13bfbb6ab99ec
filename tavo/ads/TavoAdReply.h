#pragma once

#include "json/JSONValue.h"

#include <QString>

#include <cstdint>
#include <optional>

// The fields an ad takes from the ad server's reply, read once from the
// reply object and never changed. Only strings are taken: any other kind of
// value (a number, null) counts as absent. An empty reply (no object) has
// no fields.
class TavoAdReply {
public:
    // Kinds of creative.
    enum Medium : std::int32_t {
        mediumTextAndImage = 0,
        mediumBannerImage = 1,
        mediumSearch = 2,
    };

    TavoAdReply() = default;
    // "text", "6" (action), "18" (icon name, the action's when absent), "8",
    // "jsonp_url", "suggestion_url", "21", "22"; the image from "banner" (a
    // complete URL, medium 1) or else "204" (a path on the static-content
    // host, medium 0); "20" present makes the medium 2; "cpm_url" and
    // "tracking_pixel" unless empty; "markup" when it is an object.
    static TavoAdReply fromJSON(const JSONValue& reply);

    const std::optional<QString>& text() const { return m_text; }
    const std::optional<QString>& action() const { return m_action; }
    const std::optional<QString>& actionImageName() const { return m_actionImageName; }
    const std::optional<QString>& userString() const { return m_userString; }
    const std::optional<QString>& jsonpUrl() const { return m_jsonpUrl; }
    const std::optional<QString>& suggestionUrl() const { return m_suggestionUrl; }
    const std::optional<QString>& searchPlaceholder() const { return m_searchPlaceholder; }
    const std::optional<QString>& searchHelpURL() const { return m_searchHelpURL; }
    const std::optional<QString>& accountingPixelUrl() const { return m_accountingPixelUrl; }
    const std::optional<QString>& trackingPixelUrl() const { return m_trackingPixelUrl; }
    std::int32_t medium() const { return m_medium; }
    // The complete URL of the ad's image.
    const std::optional<QString>& imageURL() const { return m_imageURL; }
    // The rich ad's description.
    const std::optional<JSONValue>& markup() const { return m_markup; }

    // Every ad needs an action and a click URL.
    bool canBeClicked() const { return m_action && m_jsonpUrl; }
    // A classic ad needs an icon name, an image, and a text unless it is a
    // picture or search ad.
    bool isCompleteClassicAd() const;

private:
    std::optional<QString> m_text;
    std::optional<QString> m_action;
    std::optional<QString> m_actionImageName;
    std::optional<QString> m_userString;
    std::optional<QString> m_jsonpUrl;
    std::optional<QString> m_suggestionUrl;
    std::optional<QString> m_searchPlaceholder;
    std::optional<QString> m_searchHelpURL;
    std::optional<QString> m_accountingPixelUrl;
    std::optional<QString> m_trackingPixelUrl;
    std::int32_t m_medium = mediumTextAndImage;
    std::optional<QString> m_imageURL;
    std::optional<JSONValue> m_markup;
};
