#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

class TavoDelegate;

// What an ad asks the servers for: the ad request's parameters and its URL,
// and the addresses of the images an ad fetches from the static-content
// host. It reads the publisher delegate, the device, the bundle, the
// localizer and the location manager each time it is asked, and keeps
// nothing else. Main thread only.
class TavoAdRequest {
public:
    // Request parameters in the order they were first set; a key set again
    // keeps its place and takes the new value.
    using Parameters = QList<QPair<QString, QString>>;

    // delegate is not owned and may be null; format 0 asks for a banner,
    // anything else for a full-screen ad.
    TavoAdRequest(TavoDelegate* delegate, std::int32_t format);

    // The request parameters. Raises an Exception when the delegate is
    // missing or gives no publisher identifier.
    Parameters buildParams() const;
    // Location and demographics, part of buildParams().
    Parameters userDemographicInfo() const;
    // The delegate's endpoint when it names one, else the configured one.
    QString endpoint() const;
    // endpoint()?query. Parameters that cannot be built leave the query
    // empty: the request still goes out, without them.
    QString url() const;

    // "key=value" pairs joined by "&" in the parameters' order, the key
    // escaped with escapedQueryKey(), the value with escapedQueryValue().
    static QString queryStringFromDictionary(const Parameters& parameters);
    // A key made safe for a query: characters that may not stand in a URL
    // (space, quote, "%", "<", ">", "#", control characters...) become "%"
    // and two upper-case hexadecimal digits; letters, digits, "-._~" and
    // the reserved characters "!$&'()*+,/:;=?@[]" (so the square brackets of
    // "d[coord]") stay as they are. Text beyond ASCII is sent as the
    // percent-escaped bytes of its UTF-8 form.
    static QString escapedQueryKey(const QString& text);
    // A value made safe for a query: as a key, and "&", "=", "+" and "?"
    // escaped too, so that text from the publisher can never split into
    // further parameters or change its own meaning.
    static QString escapedQueryValue(const QString& text);

    // The icons of the embedded browser's toolbar, prefetched into the image
    // cache before the ad request goes out.
    static const QStringList& browserIcons();
    static QString browserIconURL(const QString& name);
    // The action icon of that name: the name percent-encoded as one path
    // segment ("/", "?", "#", "%" and everything else but letters, digits
    // and "-._~" escaped), so the request stays in the icons' folder.
    static QString actionIconURL(const QString& name);
    // The ad's image URL for a "204" path: the path (with any query) on the
    // static-content host. Whatever the path holds, the host stays that of
    // the static-content host.
    static QString staticContentURLForPath(const QString& path);

private:
    TavoDelegate* m_delegate;
    std::int32_t m_format;
};
