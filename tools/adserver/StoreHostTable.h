#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The five host names the ad component treats as the application store and
// its affiliate links, in the component's order: main store host, second
// store host, "ax" form of the second, "ax" form of the main, affiliate
// host. The server answers as those hosts: the affiliate host redirects to
// the second store host, which redirects to the main store host, which
// shows the store page. The defaults (127.0.0.2 to 127.0.0.6) match the
// component's; TAVO_STORE_HOSTS or --store-hosts replace them, and the
// component must be given the same table.
class StoreHostTable {
public:
    StoreHostTable();
    // Nothing unless text holds exactly five non-empty comma-separated names.
    static std::optional<StoreHostTable> parse(const QString& text);
    // TAVO_STORE_HOSTS when set and valid, else the defaults.
    static StoreHostTable fromEnvironment();

    const QStringList& hosts() const { return m_hosts; }
    const QString& mainHost() const { return m_hosts[0]; }
    const QString& secondHost() const { return m_hosts[1]; }
    const QString& affiliateHost() const { return m_hosts[4]; }
    QString text() const { return m_hosts.join(QLatin1Char(',')); }

private:
    QStringList m_hosts;
};
