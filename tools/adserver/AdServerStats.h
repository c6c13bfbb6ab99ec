#pragma once

#include <QJsonObject>
#include <QString>

#include <map>
#include <mutex>

// Hit counters of the ad network routes, by ad and by kind of hit ("served",
// "cpm", "tracking", "clicks", "affiliate", "store redirects", "store
// pages"), plus the body of each ad's last click report. Shown as JSON at
// "/stats". Thread-safe.
class AdServerStats {
public:
    void count(const QString& ad, const QString& kind);
    void recordClickBody(const QString& ad, const QString& body);
    int hits(const QString& ad, const QString& kind) const;
    int total(const QString& kind) const;

    // {"ads": {"AD": {"KIND": N, ..., "lastClickBody": "..."}}, "totals": {"KIND": N}}
    QJsonObject toJson() const;

private:
    mutable std::mutex m_mutex;
    std::map<QString, std::map<QString, int>> m_counts;
    std::map<QString, QString> m_lastClickBodies;
};
