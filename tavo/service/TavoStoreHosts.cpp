/*
 * Builds the list of five store and affiliate host names from TAVO_STORE_HOSTS or from the
 * built-in loopback defaults. It then answers membership questions against that list in lower
 * case.
 */
#include "TavoStoreHosts.h"

#include "TavoLogCategories.h"

#include <QtGlobal>

namespace {

constexpr qsizetype hostCount = 5;

QStringList defaultHosts()
{
    return {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4"),
            QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")};
}

} // namespace

TavoStoreHosts::TavoStoreHosts(QStringList hosts)
    : m_hosts(std::move(hosts))
{
}

TavoStoreHosts TavoStoreHosts::current()
{
    const QString setting = qEnvironmentVariable("TAVO_STORE_HOSTS").trimmed();
    if (setting.isEmpty())
        return TavoStoreHosts(defaultHosts());
    QStringList hosts;
    // Each name is trimmed and lower-cased, so " Host ,b,c,d,e" gives "host" first.
    for (const QString& name : setting.split(QLatin1Char(',')))
        hosts.append(name.trimmed().toLower());
    // An empty name, as in "a,,b,c,d", fails this check just as a wrong count does.
    if (hosts.size() != hostCount || hosts.contains(QString())) {
        qCWarning(lcTavoConfig).noquote() << QStringLiteral("TAVO_STORE_HOSTS needs five comma-separated host names; the defaults are used.");
        return TavoStoreHosts(defaultHosts());
    }
    return TavoStoreHosts(hosts);
}

bool TavoStoreHosts::isStoreHost(const QString& host) const
{
    // mid(0, 4) leaves out the affiliate host, which is the fifth entry.
    return !host.isEmpty() && m_hosts.mid(0, hostCount - 1).contains(host.toLower());
}

bool TavoStoreHosts::isLinkHost(const QString& host) const
{
    return !host.isEmpty() && m_hosts.contains(host.toLower());
}
