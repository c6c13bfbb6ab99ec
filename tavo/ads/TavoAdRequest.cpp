/*
 * Builds the ad request's parameter list from the publisher delegate, the configuration, the
 * bundle data, the localizer and the location manager, then turns that list into a percent-encoded
 * query after the endpoint. setParameter keeps the order in which keys were first set and lets a
 * later set overwrite in place, so buildParams can merge the keys from userDemographicInfo without
 * duplicates. The static helpers build image addresses on the static-content host. keepInKeys and
 * keepInValues decide which reserved characters survive encoding.
 */
#include "TavoAdRequest.h"

#include "TavoClassRegistry.h"
#include "TavoDelegate.h"

#include "platform/base/Exception.h"
#include "tavo/service/TavoAppData.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoLocationManager.h"

#include <QUrl>

#include <exception>

namespace {

// Reserved characters left as they are in a query; values give up the ones
// that separate or encode parameters.
const QByteArray keepInKeys = QByteArrayLiteral("!$&'()*+,/:;=?@[]");
// "+" is escaped in values because a bare "+" in a query is commonly read as a space.
const QByteArray keepInValues = QByteArrayLiteral("!$'()*,/:;@[]");

// A linear search keeps the first-set order: setting "s", then "f", then "s" again yields [s=new
// value, f].
void setParameter(TavoAdRequest::Parameters& parameters, const QString& key, const QString& value)
{
    for (auto& entry : parameters) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    parameters.append({key, value});
}

// An absent value leaves any earlier value of the key untouched rather than clearing it.
void setParameter(TavoAdRequest::Parameters& parameters, const QString& key, const std::optional<QString>& value)
{
    if (value)
        setParameter(parameters, key, *value);
}

} // namespace

TavoAdRequest::TavoAdRequest(TavoDelegate* delegate, std::int32_t format)
    : m_delegate(delegate)
    , m_format(format)
{
}

TavoAdRequest::Parameters TavoAdRequest::buildParams() const
{
    // Both checks run before any parameter is set, so a failure gives url() an empty query rather
    // than a partial one.
    if (!m_delegate)
        throw Exception(Exception::genericName, QStringLiteral("The ad has no publisher delegate."));
    const std::optional<QString> publisherId = m_delegate->publisherId();
    if (!publisherId)
        throw Exception(Exception::genericName, QStringLiteral("The publisher gave no publisher id."));

    Parameters parameters;
    setParameter(parameters, QStringLiteral("s"), *publisherId);
    setParameter(parameters, QStringLiteral("f"), QStringLiteral("jsonp"));
    setParameter(parameters, QStringLiteral("v"), QStringLiteral("95547963-zQRD-3835hr457hathp94"));
    setParameter(parameters, QStringLiteral("ex"), QStringLiteral("1"));
    setParameter(parameters, QStringLiteral("client_sdk"), QStringLiteral("1"));
    // Any nonzero format, negative ones included, asks for "full_screen".
    setParameter(parameters, QStringLiteral("ad_type"),
                 m_format != 0 ? QStringLiteral("full_screen") : QStringLiteral("bar"));
    // Presence comes only from TavoClassRegistry, so these flags go out only when another library
    // has registered that name.
    if (TavoClassRegistry::isClassPresent(QStringLiteral("ARRollerView")))
        setParameter(parameters, QStringLiteral("pub_data[ar]"), QStringLiteral("1"));
    if (TavoClassRegistry::isClassPresent(QStringLiteral("TapjoyConnect")))
        setParameter(parameters, QStringLiteral("pub_data[tj]"), QStringLiteral("1"));
    setParameter(parameters, QStringLiteral("isu"), TavoConfiguration::deviceIdentifier());

    const TavoAppData& appData = TavoAppData::sharedAppData();
    setParameter(parameters, QStringLiteral("pub_data[display_name]"), appData.bundleDisplayName());
    setParameter(parameters, QStringLiteral("pub_data[name]"), appData.bundleName());
    setParameter(parameters, QStringLiteral("pub_data[identifier]"), appData.bundleIdentifier());

    // An unanswered useTestAd counts as false.
    if (m_delegate->useTestAd().value_or(false)) {
        setParameter(parameters, QStringLiteral("m"), QStringLiteral("test"));
        setParameter(parameters, QStringLiteral("test_action"), m_delegate->testAdAction());
    }
    // A demographic key that was already set is overwritten in its earlier place.
    for (const auto& [key, value] : userDemographicInfo())
        setParameter(parameters, key, value);
    setParameter(parameters, QStringLiteral("l"), TavoLocalizer::sharedLocalizer().preferredLanguage());
    setParameter(parameters, QStringLiteral("search"), m_delegate->searchString());
    setParameter(parameters, QStringLiteral("k"), m_delegate->keywords());
    return parameters;
}

TavoAdRequest::Parameters TavoAdRequest::userDemographicInfo() const
{
    Parameters info;
    if (!m_delegate)
        return info;
    // Location goes out only when both the configuration and the delegate allow it. A delegate
    // that supplies its own location takes precedence even when it has none; then no coordinate is
    // sent and the location manager is never consulted.
    if (TavoConfiguration::sendsLocation() && m_delegate->mayAskForLocation().value_or(false)) {
        const TavoDelegate::LocationAnswer answer = m_delegate->location();
        if (answer.isImplemented()) {
            if (answer.location())
                setParameter(info, QStringLiteral("d[coord]"), TavoLocationManager::stringForLocation(*answer.location()));
        } else {
            // Otherwise the shared manager is asked to refresh when location services are on, and
            // its stored fix is read afterwards.
            TavoLocationManager& manager = TavoLocationManager::sharedManager();
            if (manager.locationServicesEnabled())
                manager.updateIfAppropriate();
            const std::optional<QString> locationString = manager.locationString();
            const std::optional<Date> lastUpdated = manager.lastUpdated();
            // The coordinate and its timestamp are sent only together, so a coordinate never goes
            // out without its age.
            if (locationString && lastUpdated) {
                setParameter(info, QStringLiteral("d[coord]"), *locationString);
                // "%f" gives six decimals: 1.5 seconds past the epoch becomes "1.500000".
                setParameter(info, QStringLiteral("d[coord_timestamp]"),
                             QString::asprintf("%f", lastUpdated->timeIntervalSince1970()));
            }
        }
    }
    // These fields are sent whether or not location was sent.
    setParameter(info, QStringLiteral("d[pc]"), m_delegate->postalCode());
    setParameter(info, QStringLiteral("d[ac]"), m_delegate->areaCode());
    setParameter(info, QStringLiteral("d[gender]"), m_delegate->gender());
    // A calendar day, so no time zone can move it.
    if (const std::optional<QDate> dateOfBirth = m_delegate->dateOfBirth(); dateOfBirth && dateOfBirth->isValid())
        setParameter(info, QStringLiteral("d[dob]"), dateOfBirth->toString(QStringLiteral("yyyyMMdd")));
    return info;
}

QString TavoAdRequest::endpoint() const
{
    // A null delegate, or one that names no endpoint, falls back to the configured server.
    if (m_delegate) {
        if (std::optional<QString> endpoint = m_delegate->adserverEndpoint())
            return *endpoint;
    }
    return TavoConfiguration::adServerURL();
}

QString TavoAdRequest::url() const
{
    QString query;
    try {
        // A failure while building leaves the query empty, so the result is the endpoint followed
        // by a bare "?".
        query = queryStringFromDictionary(buildParams());
    } catch (const std::exception&) {
    }
    return endpoint() + QLatin1Char('?') + query;
}

QString TavoAdRequest::queryStringFromDictionary(const Parameters& parameters)
{
    QString query;
    for (const auto& [key, value] : parameters) {
        // The separator goes only between pairs, and an empty list gives an empty string.
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += escapedQueryKey(key) + QLatin1Char('=') + escapedQueryValue(value);
    }
    return query;
}

QString TavoAdRequest::escapedQueryKey(const QString& text)
{
    // toPercentEncoding encodes the UTF-8 bytes and always keeps the unreserved characters; the
    // second argument only adds to that kept set.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keepInKeys));
}

QString TavoAdRequest::escapedQueryValue(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keepInValues));
}

const QStringList& TavoAdRequest::browserIcons()
{
    static const QStringList names{QStringLiteral("back"), QStringLiteral("back_disable"), QStringLiteral("forward"),
                                   QStringLiteral("forward_disable")};
    return names;
}

QString TavoAdRequest::browserIconURL(const QString& name)
{
    // The name is appended exactly as given, unlike in actionIconURL.
    return TavoConfiguration::staticContentURL() + TavoConfiguration::browserIconsPath + name + QStringLiteral(".png");
}

QString TavoAdRequest::actionIconURL(const QString& name)
{
    // The name comes from the ad server: pasted as it stands, "../x" would
    // climb out of the folder, "a/b" reach into a sub-folder, "x?y" start a
    // query and "..%2Fx" turn into "../x" on a server that decodes paths.
    // With ".png" after it the segment is never "." or "..".
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return TavoConfiguration::staticContentURL() + TavoConfiguration::actionIconsPath + segment
        + QStringLiteral(".png");
}

QString TavoAdRequest::staticContentURLForPath(const QString& path)
{
    // The path is set into a URL of the static-content host instead of being
    // glued to its text: glued, "@other.host/x" would make the host part a
    // user name and send the request to other.host.
    QUrl url(TavoConfiguration::staticContentURL());
    // Everything from the first "#" on is dropped, then the first "?" splits off the query:
    // "img/a.png?x=1#t" gives the query "x=1" and the path "img/a.png".
    QString pathPart = path.section(QLatin1Char('#'), 0, 0);
    const qsizetype queryStart = pathPart.indexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        // This replaces any query the static-content URL already had.
        url.setQuery(pathPart.mid(queryStart + 1), QUrl::TolerantMode);
        pathPart.truncate(queryStart);
    }
    // Without the slash, "a.png" would merge into the base path's last segment.
    if (!pathPart.startsWith(QLatin1Char('/')))
        pathPart.prepend(QLatin1Char('/'));
    QString basePath = url.path();
    // A base of "/static/" plus "/a.png" becomes "/static/a.png" rather than "/static//a.png".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // TolerantMode accepts escapes already present in the path, and FullyEncoded output encodes
    // whatever still needs it.
    url.setPath(basePath + pathPart, QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}
