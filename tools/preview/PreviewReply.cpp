/*
 * Reads an ad reply, rewrites its outside links for the preview, and inspects it. read parses the
 * file as a dictionary. prepared builds the copy to serve by replacing members through withMember,
 * which rebuilds an object in member order; rebased and rebasedAssets move picture URLs onto
 * another server. pictureURLs and problem read the reply through TavoAdReply to list the pictures
 * it fetches and the first reason it cannot be shown.
 */
#include "PreviewReply.h"

#include "json/CJSONDeserializer.h"
#include "platform/base/Error.h"
#include "tavo/ads/TavoAdReply.h"
#include "tavo/service/TavoConfiguration.h"

#include <QFile>
#include <QUrl>

namespace {

const QString markupKey = QStringLiteral("markup");
const QString assetsKey = QStringLiteral("$");
const QString assetURLKey = QStringLiteral("u");

// object with key set to value (added at the end when absent).
JSONValue withMember(const JSONValue& object, const QString& key, const JSONValue& value)
{
    // Rebuilds the object member by member, so a replaced key keeps its position and a new key
    // goes last. If the key occurs more than once, each occurrence gets the value.
    QList<JSONValue::Member> members;
    bool replaced = false;
    for (qsizetype i = 0; i < object.size(); ++i) {
        const QString name = object.keyAt(i);
        if (name == key) {
            members.append({name, value});
            replaced = true;
        } else {
            members.append({name, object.valueAt(i)});
        }
    }
    if (!replaced)
        members.append({key, value});
    return JSONValue::object(members);
}

// The markup's asset entries with their URLs on pictureServer; entries the
// component passes over stay as they are.
JSONValue rebasedAssets(const JSONValue& assets, const QString& pictureServer)
{
    // Starts from a full copy and replaces, in place, each entry whose "u" member is a string;
    // entries without "u", or with a non-string "u", pass through unchanged.
    JSONValue result = assets;
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const JSONValue entry = assets.valueAt(i);
        const std::optional<JSONValue> url = entry.value(assetURLKey);
        if (url && url->isString()) {
            result = withMember(result, assets.keyAt(i),
                                withMember(entry, assetURLKey, PreviewReply::rebased(url->toString(), pictureServer)));
        }
    }
    return result;
}

} // namespace

std::optional<JSONValue> PreviewReply::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    Error readError;
    std::optional<JSONValue> reply = CJSONDeserializer::deserializer().deserializeAsDictionary(file.readAll(), &readError);
    // *error is set only when parsing fails; the empty optional is then returned as it is.
    if (!reply) {
        *error = QStringLiteral("error %1 %2 %3")
                     .arg(readError.domain())
                     .arg(readError.code())
                     .arg(readError.localizedDescription());
    }
    return reply;
}

QString PreviewReply::rebased(const QString& url, const QString& server)
{
    const QUrl original(url);
    if (server.isEmpty() || !original.isValid()
        || (original.scheme() != QLatin1String("http") && original.scheme() != QLatin1String("https")))
        return url;
    const QUrl base(server);
    QUrl moved = original;
    moved.setScheme(base.scheme());
    moved.setHost(base.host());
    moved.setPort(base.port());
    moved.setUserInfo(QString());
    return moved.toString(QUrl::FullyEncoded);
}

JSONValue PreviewReply::prepared(const JSONValue& reply, const QString& previewServer, const QString& pictureServer)
{
    // The click URL is set whether or not the reply had one. The two pixel keys are replaced only
    // when present, so an absent pixel stays absent.
    JSONValue copy = withMember(reply, QStringLiteral("jsonp_url"), previewServer + QStringLiteral("/click"));
    for (const QString& pixel : {QStringLiteral("cpm_url"), QStringLiteral("tracking_pixel")}) {
        if (reply.contains(pixel))
            copy = withMember(copy, pixel, previewServer + QStringLiteral("/pixel/") + pixel);
    }
    if (pictureServer.isEmpty())
        return copy;
    // Only a string "banner" is moved. The markup is changed only when it is an object whose "$"
    // member is also an object.
    if (const std::optional<JSONValue> banner = reply.value(u"banner"); banner && banner->isString())
        copy = withMember(copy, QStringLiteral("banner"), rebased(banner->toString(), pictureServer));
    const std::optional<JSONValue> markup = reply.value(markupKey);
    if (markup && markup->isObject()) {
        const std::optional<JSONValue> assets = markup->value(assetsKey);
        if (assets && assets->isObject())
            copy = withMember(copy, markupKey, withMember(*markup, assetsKey, rebasedAssets(*assets, pictureServer)));
    }
    return copy;
}

QStringList PreviewReply::pictureURLs(const JSONValue& reply, const QString& staticHost)
{
    const TavoAdReply fields = TavoAdReply::fromJSON(reply);
    QStringList urls;
    // For markup replies, the list holds only the "$" entries whose "u" is a string, and the
    // classic fields are ignored. Otherwise it holds the image URL and, when one is named, the
    // action icon at staticHost + actionIconsPath + name + ".png".
    if (fields.markup()) {
        const std::optional<JSONValue> assets = fields.markup()->value(assetsKey);
        for (qsizetype i = 0; assets && i < assets->size(); ++i) {
            if (const std::optional<JSONValue> url = assets->valueAt(i).value(assetURLKey); url && url->isString())
                urls.append(url->toString());
        }
        return urls;
    }
    if (fields.imageURL())
        urls.append(*fields.imageURL());
    if (fields.actionImageName())
        urls.append(staticHost + TavoConfiguration::actionIconsPath + *fields.actionImageName() + QStringLiteral(".png"));
    return urls;
}

QString PreviewReply::problem(const JSONValue& reply)
{
    const TavoAdReply fields = TavoAdReply::fromJSON(reply);
    // Checks run in a fixed order and the first failure is reported. The "$" check fires only when
    // the member exists but is not an object.
    if (!fields.action())
        return QStringLiteral("the reply has no action (\"6\", a string)");
    if (!fields.jsonpUrl())
        return QStringLiteral("the reply has no click URL (\"jsonp_url\", a string)");
    if (fields.markup()) {
        const std::optional<JSONValue> assets = fields.markup()->value(assetsKey);
        if (assets && !assets->isObject())
            return QStringLiteral("the markup's \"$\" is not an object of assets (kTavoFlexAdErrorDomain -1)");
    }
    if (!fields.markup() && !fields.isCompleteClassicAd())
        return QStringLiteral("a classic reply needs a picture (\"banner\" or \"204\"), an action icon name and, "
                              "unless it is a picture or search ad, a \"text\"");
    return {};
}
