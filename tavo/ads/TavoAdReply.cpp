/*
 * Turns the server's JSON reply into TavoAdReply fields, each read only when its key holds a
 * string and left empty otherwise. The reply's keys decide the medium and the image URL, empty
 * pixel URLs count as absent, and markup is kept only when it is an object. isCompleteClassicAd
 * then checks that a reply without markup has what a classic ad needs.
 */
#include "TavoAdReply.h"

#include "TavoAdRequest.h"

namespace {

const QString textKey = QStringLiteral("text");
const QString actionKey = QStringLiteral("6");
const QString actionImageNameKey = QStringLiteral("18");
const QString userStringKey = QStringLiteral("8");
const QString jsonpUrlKey = QStringLiteral("jsonp_url");
const QString suggestionUrlKey = QStringLiteral("suggestion_url");
const QString searchPlaceholderKey = QStringLiteral("21");
const QString searchHelpURLKey = QStringLiteral("22");
const QString bannerKey = QStringLiteral("banner");
const QString imagePathKey = QStringLiteral("204");
const QString searchMediumKey = QStringLiteral("20");
const QString accountingPixelKey = QStringLiteral("cpm_url");
const QString trackingPixelKey = QStringLiteral("tracking_pixel");
const QString markupKey = QStringLiteral("markup");

std::optional<QString> stringValue(const JSONValue& reply, const QString& key)
{
    // A missing key and a non-string value both give nullopt, so a key holding 5 gives nullopt,
    // not "5".
    const std::optional<JSONValue> value = reply.value(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

TavoAdReply TavoAdReply::fromJSON(const JSONValue& reply)
{
    TavoAdReply fields;
    fields.m_text = stringValue(reply, textKey);
    fields.m_action = stringValue(reply, actionKey);
    // With the key absent, the name falls back to the action, so {"6":"go"} names the icon "go";
    // with the key present but not a string, it is nullopt even when an action exists.
    fields.m_actionImageName =
        reply.contains(actionImageNameKey) ? stringValue(reply, actionImageNameKey) : fields.m_action;
    fields.m_userString = stringValue(reply, userStringKey);
    fields.m_jsonpUrl = stringValue(reply, jsonpUrlKey);
    fields.m_suggestionUrl = stringValue(reply, suggestionUrlKey);
    fields.m_searchPlaceholder = stringValue(reply, searchPlaceholderKey);
    fields.m_searchHelpURL = stringValue(reply, searchHelpURLKey);

    // A banner key sets the banner medium and its string is the full URL; otherwise a path is
    // turned into a static-content URL.
    if (reply.contains(bannerKey)) {
        fields.m_medium = mediumBannerImage;
        fields.m_imageURL = stringValue(reply, bannerKey);
    } else if (reply.contains(imagePathKey)) {
        if (const std::optional<QString> path = stringValue(reply, imagePathKey))
            fields.m_imageURL = TavoAdRequest::staticContentURLForPath(*path);
    }
    // Checked last, so a reply with both banner and search keys gets the search medium but keeps
    // the banner URL.
    if (reply.contains(searchMediumKey))
        fields.m_medium = mediumSearch;

    fields.m_accountingPixelUrl = nonEmpty(stringValue(reply, accountingPixelKey));
    fields.m_trackingPixelUrl = nonEmpty(stringValue(reply, trackingPixelKey));
    // Markup that is present but not an object is dropped, so the reply is then treated as a
    // classic ad.
    if (std::optional<JSONValue> markup = reply.value(markupKey); markup && markup->isObject())
        fields.m_markup = std::move(markup);
    return fields;
}

bool TavoAdReply::isCompleteClassicAd() const
{
    // Text is required only for the text-and-image medium; a banner or search ad passes without
    // it.
    return m_actionImageName && m_imageURL && (m_text || m_medium != mediumTextAndImage);
}
