#pragma once

#include "platform/device/Device.h"

#include <QString>
#include <QStringList>

#include <optional>

// The values the ad component leaves to whoever runs it, each with a default
// that points at the reference ad server (tavo-adserver) on loopback and an
// environment variable that replaces it. They are read on every call, so a
// change of the environment takes effect at the next request.
class TavoConfiguration {
public:
    // The port tavo-adserver listens on unless told otherwise.
    static constexpr int defaultServerPort = 8642;

    // The component's version: in the user agent, the strings tables' path
    // and their cache folder.
    static inline const QString version = QStringLiteral("20090617");

    // Paths on the static-content host, each ending in "/".
    static inline const QString browserIconsPath = QStringLiteral("/static/iphone/browser/");
    static inline const QString actionIconsPath = QStringLiteral("/static/iphone/img/");
    static inline const QString stringsTablesPath = QStringLiteral("/static/iphone/i18n/") + version + QLatin1Char('/');
    // The strings tables' cache folder below the documents directory.
    static inline const QString localizationCacheFolder = QStringLiteral("tavo/localization_cache/") + version;

    // TAVO_AD_SERVER_URL: the complete ad request endpoint; default
    // "http://127.0.0.1:8642/ad_source.php".
    static QString adServerURL();

    // TAVO_STATIC_URL: scheme, host and port of the static-content host,
    // without a trailing slash (trailing slashes given are dropped); default
    // "http://127.0.0.1:8642".
    static QString staticContentURL();

    // TAVO_DEVICE_ID: the device identifier the component reports. Unset:
    // the one the device makes and keeps; set: that value instead; set but
    // empty: none.
    static Device::IdentifierRule deviceIdentifierRule();
    // The device identifier under that rule; none while the device
    // identifier is not to be sent.
    static std::optional<QString> deviceIdentifier();

    // Privacy switches. The publisher turns a field off in code (both are on
    // until it does); a user turns it off with TAVO_SEND_LOCATION=0 or
    // TAVO_SEND_DEVICE_ID=0. Either side saying no keeps the field at home.
    static void setPublisherSendsLocation(bool sends) { publisherSendsLocation = sends; }
    static void setPublisherSendsDeviceIdentifier(bool sends) { publisherSendsDeviceIdentifier = sends; }
    // Whether any position may be read and sent ("d[coord]").
    static bool sendsLocation();
    // Whether the device identifier may be sent ("isu", "X-TAVO-ISU").
    static bool sendsDeviceIdentifier();

    // TAVO_LEDGER: the file that the privacy ledger appends to; nothing when
    // unset or empty.
    static std::optional<QString> ledgerPath();

    // The embedded browser hands links to a map service and a video site to
    // the platform. TAVO_MAP_HOST_PREFIXES: the two beginnings of a map
    // service's host names, comma-separated; default "maps.google.,
    // maps.yahoo.". TAVO_VIDEO_HOSTS: the video site's two host names;
    // default "www.youtube.com,youtube.com". A value without exactly two
    // non-empty names is ignored with one log line.
    static QStringList mapHostPrefixes();
    static QStringList videoHosts();

private:
    static QString defaultServerURL();
    static QStringList namePair(const char* variable, const QStringList& fallback);

    static inline bool publisherSendsLocation = true;
    static inline bool publisherSendsDeviceIdentifier = true;
};
