#pragma once

#include <QString>

// The values the ad component leaves to whoever runs it, each with a default
// that points at the reference ad server (tavo-adserver) on loopback and an
// environment variable that replaces it. They are read on every call, so a
// change of the environment takes effect at the next request.
class TavoConfiguration {
public:
    // The port tavo-adserver listens on unless told otherwise.
    static constexpr int defaultServerPort = 8642;

    // TAVO_AD_SERVER_URL: the complete ad request endpoint; default
    // "http://127.0.0.1:8642/ad_source.php".
    static QString adServerURL();

    // TAVO_STATIC_URL: scheme, host and port of the static-content host,
    // without a trailing slash (trailing slashes given are dropped); default
    // "http://127.0.0.1:8642".
    static QString staticContentURL();

private:
    static QString defaultServerURL();
};
