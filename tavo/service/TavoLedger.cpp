/*
 * Appends one compact JSON line per outgoing request to the file named by
 * TavoConfiguration::ledgerPath(), recording only names and sizes: query parameter names without
 * their values, header names without their values, and the body length. record() builds the line
 * through line(), which lists networkHeaders() after the caller's headers, and opens the file anew
 * in append mode for each request, so no handle is kept between calls. Failures to open or write
 * go to reportUnwritable, whose function-static set of reported paths lasts for the whole process.
 */
#include "TavoLedger.h"

#include "TavoConfiguration.h"
#include "TavoLogCategories.h"

#include "platform/core/Date.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

QJsonArray queryNames(const QUrl& url)
{
    // Names keep their order and their repeats: "?s=1&f=2&s=3" gives ["s","f","s"].
    QJsonArray names;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        names.append(name);
    return names;
}

// Each unwritable path is reported once, not once per request.
void reportUnwritable(const QString& path, const QString& reason)
{
    static QSet<QString> reported;
    if (!reported.contains(path)) {
        reported.insert(path);
        qCWarning(lcTavoNet).noquote() << QStringLiteral("Tavo: cannot write the ledger %1: %2").arg(path, reason);
    }
}

} // namespace

const QList<QByteArray>& TavoLedger::networkHeaders()
{
    static const QList<QByteArray> headers{QByteArrayLiteral("Accept-Language")};
    return headers;
}

QByteArray TavoLedger::line(double time, const QByteArray& method, const QUrl& url, const QList<QByteArray>& headers,
                            std::optional<qsizetype> bodySize)
{
    QJsonArray headerNames;
    for (const QByteArray& header : headers + networkHeaders())
        headerNames.append(QString::fromLatin1(header));
    QJsonObject entry{
        {QStringLiteral("time"), time},
        {QStringLiteral("method"), QString::fromLatin1(method)},
        {QStringLiteral("scheme"), url.scheme()},
        {QStringLiteral("host"), url.host()},
        {QStringLiteral("port"), url.port(url.scheme() == QLatin1String("https") ? 443 : 80)},
        {QStringLiteral("path"), url.path()},
        {QStringLiteral("query"), queryNames(url)},
        {QStringLiteral("headers"), headerNames},
        {QStringLiteral("body"), qint64(bodySize.value_or(0))},
    };
    return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

void TavoLedger::record(const QByteArray& method, const QUrl& url, const QList<QByteArray>& headers,
                        std::optional<qsizetype> bodySize)
{
    const std::optional<QString> path = TavoConfiguration::ledgerPath();
    // With no ledger path configured, nothing is built or written.
    if (!path)
        return;
    QFile file(*path);
    const QByteArray text = line(Date::now().timeIntervalSince1970(), method, url, headers, bodySize) + '\n';
    // A short write counts as a failure too. Either way record() returns normally and the caller
    // carries on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(text) != text.size())
        reportUnwritable(*path, file.errorString());
}
