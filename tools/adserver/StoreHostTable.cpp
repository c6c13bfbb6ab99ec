/*
 * Holds the five store host names, either the numeric defaults or names read from comma-separated
 * text that parse checks. fromEnvironment falls back to the defaults when the variable is unset or
 * fails that check.
 */
#include "StoreHostTable.h"

#include <QtGlobal>

StoreHostTable::StoreHostTable()
    : m_hosts{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4"),
              QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")}
{
}

std::optional<StoreHostTable> StoreHostTable::parse(const QString& text)
{
    QStringList hosts;
    for (const QString& name : text.split(QLatin1Char(',')))
        hosts.append(name.trimmed().toLower());
    // An unset variable splits to one empty name and is rejected, and so is "a,,b,c,d" with its
    // empty name.
    if (hosts.size() != 5 || hosts.contains(QString()))
        return std::nullopt;
    StoreHostTable table;
    table.m_hosts = hosts;
    return table;
}

StoreHostTable StoreHostTable::fromEnvironment()
{
    return parse(qEnvironmentVariable("TAVO_STORE_HOSTS")).value_or(StoreHostTable());
}
