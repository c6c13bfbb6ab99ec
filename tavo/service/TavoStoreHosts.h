#pragma once

#include <QString>
#include <QStringList>

// The five host names of the application store and its affiliate links, in
// this order: the store's main host (also the host of every cleaned store
// address), its second host, the "ax" form of the second host, the "ax" form
// of the main host, and the affiliate-link redirect host.
//
// The environment variable TAVO_STORE_HOSTS replaces the defaults with five
// comma-separated names in that order; a value that does not hold exactly
// five non-empty names is ignored with one log line. The defaults are the
// loopback addresses 127.0.0.2 to 127.0.0.6, where the reference ad server
// answers as store and affiliate hosts. Names are compared in lower case, as
// URLs give their hosts. Read on every call.
class TavoStoreHosts {
public:
    static TavoStoreHosts current();

    const QString& mainHost() const { return m_hosts[0]; }
    const QString& secondHost() const { return m_hosts[1]; }
    const QString& secondAxHost() const { return m_hosts[2]; }
    const QString& mainAxHost() const { return m_hosts[3]; }
    const QString& affiliateHost() const { return m_hosts[4]; }

    // One of the four store hosts.
    bool isStoreHost(const QString& host) const;
    // One of the four store hosts or the affiliate host.
    bool isLinkHost(const QString& host) const;

private:
    explicit TavoStoreHosts(QStringList hosts);
    QStringList m_hosts;
};
