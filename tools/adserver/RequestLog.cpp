/*
 * Turns each request/response pair into one compact JSON line. The line is written under a mutex
 * to the optional file and to standard output, and the entry is kept in a bounded deque. entryFor
 * is static and takes no lock, and record builds and serializes the entry before locking. entries
 * copies the deque under the same lock.
 */
#include "RequestLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringDecoder>

#include <httplib.h>

#include <cstdio>

namespace {

bool isPseudoHeader(const std::string& name)
{
    // httplib adds the peer's address to the headers; it was not sent.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

} // namespace

bool RequestLog::openFile(const QString& path, QString* error)
{
    // Locked because record may be writing m_file on a worker thread at the same time.
    std::lock_guard lock(m_mutex);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = m_file.errorString();
        return false;
    }
    return true;
}

QJsonObject RequestLog::entryFor(const httplib::Request& request, const httplib::Response& response)
{
    QJsonObject headers;
    for (const auto& [name, value] : request.headers) {
        if (isPseudoHeader(name))
            continue;
        const QString key = QString::fromStdString(name);
        const QString text = QString::fromStdString(value);
        // Repeated headers are joined in iteration order: "Accept: a" then "Accept: b" gives "a,
        // b".
        headers[key] = headers.contains(key) ? headers[key].toString() + QStringLiteral(", ") + text : text;
    }
    // The query is cut from the raw target, so percent-encoding is kept: "/click?a=1&b=2" gives
    // "a=1&b=2".
    const std::size_t question = request.target.find('?');
    QJsonObject entry{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("method"), QString::fromStdString(request.method)},
        {QStringLiteral("path"), QString::fromStdString(request.path)},
        {QStringLiteral("query"),
         question == std::string::npos ? QString() : QString::fromStdString(request.target.substr(question + 1))},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("status"), response.status},
        {QStringLiteral("remote"), QStringLiteral("%1:%2").arg(QString::fromStdString(request.remote_addr)).arg(request.remote_port)},
    };
    const QByteArray body = QByteArray::fromStdString(request.body);
    // A stateless decoder judges this body alone; one invalid byte sets hasError and the whole
    // body goes out as base64. An empty body gives "body":"".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        entry[QStringLiteral("bodyBase64")] = QString::fromLatin1(body.toBase64());
    else
        entry[QStringLiteral("body")] = text;
    return entry;
}

void RequestLog::record(const httplib::Request& request, const httplib::Response& response)
{
    const QJsonObject entry = entryFor(request, response);
    // The trailing newline keeps each entry on a line of its own.
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard lock(m_mutex);
    if (m_file.isOpen()) {
        m_file.write(line);
        m_file.flush();
    }
    if (m_echo) {
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
    }
    m_entries.push_back(entry);
    // With entriesKept at 10000, the 10001st entry drops the oldest, so the deque never holds more
    // than 10000.
    if (m_entries.size() > entriesKept)
        m_entries.pop_front();
}

std::vector<QJsonObject> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so callers can iterate while other threads keep
    // recording.
    return {m_entries.begin(), m_entries.end()};
}
