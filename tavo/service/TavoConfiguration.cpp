/*
 * Reads each setting from its environment variable on every call, trimming it and falling back to
 * a loopback default when it is empty. The two privacy switches combine a publisher flag set in
 * code with a user opt-out variable. The host-name pairs go through namePair, which replaces any
 * malformed value with the fallback.
 */
#include "TavoConfiguration.h"

#include "TavoLogCategories.h"

#include <QtGlobal>

namespace {

QString setting(const char* variable, const QString& fallback)
{
    // A value of only spaces counts as unset, so TAVO_AD_SERVER_URL=" " still gives the default.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? fallback : value;
}

// A user's "0" turns a field off; anything else leaves the publisher's choice.
bool userAllows(const char* variable)
{
    // Unset or empty compares unequal to "0", so the field stays allowed. " 0 " is trimmed first
    // and turns the field off.
    return qEnvironmentVariable(variable).trimmed() != QLatin1String("0");
}

} // namespace

QString TavoConfiguration::defaultServerURL()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(defaultServerPort);
}

QString TavoConfiguration::adServerURL()
{
    return setting("TAVO_AD_SERVER_URL", defaultServerURL() + QStringLiteral("/ad_source.php"));
}

Device::IdentifierRule TavoConfiguration::deviceIdentifierRule()
{
    // Set-but-empty must be told apart from unset, which an empty qEnvironmentVariable result
    // alone cannot do.
    if (!qEnvironmentVariableIsSet("TAVO_DEVICE_ID"))
        return Device::IdentifierRule::kept();
    const QString value = qEnvironmentVariable("TAVO_DEVICE_ID");
    return value.isEmpty() ? Device::IdentifierRule::none() : Device::IdentifierRule::fixed(value);
}

std::optional<QString> TavoConfiguration::deviceIdentifier()
{
    // Checked first, so the device is not asked for an identifier that would not be sent.
    if (!sendsDeviceIdentifier())
        return std::nullopt;
    return Device::current().uniqueIdentifier(deviceIdentifierRule());
}

bool TavoConfiguration::sendsLocation()
{
    return publisherSendsLocation && userAllows("TAVO_SEND_LOCATION");
}

bool TavoConfiguration::sendsDeviceIdentifier()
{
    return publisherSendsDeviceIdentifier && userAllows("TAVO_SEND_DEVICE_ID");
}

std::optional<QString> TavoConfiguration::ledgerPath()
{
    const QString path = qEnvironmentVariable("TAVO_LEDGER");
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

QString TavoConfiguration::staticContentURL()
{
    QString url = setting("TAVO_STATIC_URL", defaultServerURL());
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url.isEmpty() ? defaultServerURL() : url;
}

QStringList TavoConfiguration::mapHostPrefixes()
{
    return namePair("TAVO_MAP_HOST_PREFIXES", {QStringLiteral("maps.google."), QStringLiteral("maps.yahoo.")});
}

QStringList TavoConfiguration::videoHosts()
{
    return namePair("TAVO_VIDEO_HOSTS", {QStringLiteral("www.youtube.com"), QStringLiteral("youtube.com")});
}

QStringList TavoConfiguration::namePair(const char* variable, const QStringList& fallback)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        return fallback;
    QStringList names;
    // Example: "a.example, b.example" gives two trimmed names and is accepted. "a,,b" gives three
    // names and "a," holds an empty one, so both are rejected.
    for (const QString& name : value.split(QLatin1Char(',')))
        names.append(name.trimmed());
    if (names.size() != 2 || names.contains(QString())) {
        qCWarning(lcTavoConfig).noquote()
            << QStringLiteral("%1 needs two comma-separated names; the defaults are used.").arg(QLatin1String(variable));
        return fallback;
    }
    return names;
}
