/*
 * Counts hits per ad and per kind and keeps each ad's last click body, all under one mutex.
 * count() and recordClickBody() write, while hits(), total() and toJson() only read.
 */
#include "AdServerStats.h"

void AdServerStats::count(const QString& ad, const QString& kind)
{
    std::lock_guard lock(m_mutex);
    // operator[] creates missing ad and kind entries at zero, so the first hit of a kind yields 1.
    ++m_counts[ad][kind];
}

void AdServerStats::recordClickBody(const QString& ad, const QString& body)
{
    std::lock_guard lock(m_mutex);
    // Overwrites any earlier body, so only the latest click report per ad is kept.
    m_lastClickBodies[ad] = body;
}

int AdServerStats::hits(const QString& ad, const QString& kind) const
{
    std::lock_guard lock(m_mutex);
    // find() rather than operator[], so a lookup never adds empty entries; an unknown ad or kind
    // reads as 0.
    const auto byAd = m_counts.find(ad);
    if (byAd == m_counts.end())
        return 0;
    const auto byKind = byAd->second.find(kind);
    return byKind == byAd->second.end() ? 0 : byKind->second;
}

int AdServerStats::total(const QString& kind) const
{
    std::lock_guard lock(m_mutex);
    int sum = 0;
    // Adds the kind's count over all ads; an ad without that kind adds nothing.
    for (const auto& [ad, kinds] : m_counts) {
        if (const auto found = kinds.find(kind); found != kinds.end())
            sum += found->second;
    }
    return sum;
}

QJsonObject AdServerStats::toJson() const
{
    std::lock_guard lock(m_mutex);
    QJsonObject ads;
    std::map<QString, int> totals;
    // Builds the per-ad objects and the totals in the same pass over m_counts.
    for (const auto& [ad, kinds] : m_counts) {
        QJsonObject entry;
        for (const auto& [kind, count] : kinds) {
            entry[kind] = count;
            totals[kind] += count;
        }
        // A body shows only for an ad that also has counts.
        if (const auto body = m_lastClickBodies.find(ad); body != m_lastClickBodies.end())
            entry[QStringLiteral("lastClickBody")] = body->second;
        ads[ad] = entry;
    }
    QJsonObject totalsObject;
    for (const auto& [kind, count] : totals)
        totalsObject[kind] = count;
    return {{QStringLiteral("ads"), ads}, {QStringLiteral("totals"), totalsObject}};
}
