/*
 * Turns a table of JSON lines into hostile HTTP cases for a fixture server. Each line gives a
 * group, name and endpoint, and either a literal reply or a generator that expands into one or
 * more cases. In literal bodies and in the URLs a click may open, "{server}" is replaced by the
 * server's base URL. Generators build their bodies from sizes in the line and from valid(NAME)
 * answers, with gzipped and pngDeclaring supplying compressed and header-patched bodies. An
 * unreadable file, a bad line or an unknown generator throws std::runtime_error.
 */
#include "HostileCase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <zlib.h>

#include <stdexcept>

namespace {

// Generator sizes are in MiB: oversized:2 gives 2 × 1,048,576 letters.
constexpr qsizetype mebibyte = 1024 * 1024;

QByteArray substituted(QString text, const QString& serverBase)
{
    return text.replace(QLatin1String("{server}"), serverBase).toUtf8();
}

HostileCase caseFrom(const QJsonObject& line, const QString& serverBase)
{
    HostileCase hostile;
    hostile.group = line.value(QLatin1String("group")).toString();
    hostile.name = line.value(QLatin1String("name")).toString();
    hostile.endpoint = line.value(QLatin1String("endpoint")).toString();
    // A missing "status" gives 200 and a missing "body" gives an empty one. The base case is built
    // even when a generator then replaces its body.
    hostile.reply = HttpFixtureServer::Reply(line.value(QLatin1String("status")).toInt(200),
                                             substituted(line.value(QLatin1String("body")).toString(), serverBase));
    const QJsonObject headers = line.value(QLatin1String("headers")).toObject();
    for (auto header = headers.begin(); header != headers.end(); ++header)
        hostile.reply.withHeader(header.key().toStdString(), header.value().toString().toStdString());
    for (const QJsonValue& url : line.value(QLatin1String("opens")).toArray())
        hostile.opens.append(QString::fromUtf8(substituted(url.toString(), serverBase)));
    return hostile;
}

// The cases a generator line stands for.
std::vector<HostileCase> generated(const HostileCase& base, const QString& generator,
                                   const std::function<QByteArray(const QString&)>& valid)
{
    // Fields after the kind are split on colons, so "png-bomb:4000:4000" gives the kind and two
    // sizes. A missing field reads as an empty string and so converts to zero.
    const QStringList parts = generator.split(u':');
    const QString kind = parts.value(0);
    std::vector<HostileCase> cases;
    // Each case copies the base and appends the suffix to its name. The returned pointer is used
    // only before the next push_back, which may move the vector's elements.
    auto add = [&](const QString& suffix, QByteArray body) {
        HostileCase hostile = base;
        hostile.name += suffix;
        hostile.reply.body = std::move(body);
        cases.push_back(std::move(hostile));
        return &cases.back();
    };
    if (kind == QLatin1String("prefixes-of")) {
        const QByteArray whole = valid(parts.value(1));
        // Lengths run from 0 to size − 1, so the empty prefix is included and the whole answer is
        // not: a 3-byte answer gives " 0/3", " 1/3" and " 2/3".
        for (qsizetype length = 0; length < whole.size(); ++length)
            add(QStringLiteral(" %1/%2").arg(length).arg(whole.size()), whole.left(length));
    } else if (kind == QLatin1String("oversized")) {
        add({}, "{\"text\":\"" + QByteArray(parts.value(1).toInt() * mebibyte, 'a') + "\"}");
    } else if (kind == QLatin1String("gzip-bomb")) {
        // The zeros compress to a small body, while the Content-Encoding header asks the client to
        // inflate all of them.
        add({}, gzipped(QByteArray(parts.value(1).toInt() * mebibyte, '\0')))
            ->reply.withHeader("Content-Encoding", "gzip");
    } else if (kind == QLatin1String("png-bomb")) {
        add({}, pngDeclaring(valid(QStringLiteral("png")), parts.value(1).toUInt(), parts.value(2).toUInt()));
    } else if (kind == QLatin1String("redirect-loop")) {
        // The first reply redirects to /loop-a, which then alternates with /loop-b without end.
        HostileCase* hostile = add({}, "moved");
        hostile->reply.status = 302;
        hostile->reply.withHeader("Location", "/loop-a");
        hostile->extraRoutes.emplace_back("/loop-a", HttpFixtureServer::Reply(302, "a").withHeader("Location", "/loop-b"));
        hostile->extraRoutes.emplace_back("/loop-b", HttpFixtureServer::Reply(302, "b").withHeader("Location", "/loop-a"));
    } else if (kind == QLatin1String("slow")) {
        add({}, valid(parts.value(2)))->reply.delayedBy(parts.value(1).toDouble());
    } else if (kind == QLatin1String("trickle")) {
        // A trickled body of n bytes takes n hundredths of a second.
        add({}, valid(parts.value(2)))->reply.trickled(0.01).droppedAfter(parts.value(1).toUInt());
    } else if (kind == QLatin1String("nested")) {
        const qsizetype depth = parts.value(1).toInt();
        // Depth 3 gives "[[[]]]".
        add({}, QByteArray(depth, '[') + QByteArray(depth, ']'));
    } else {
        throw std::runtime_error("unknown generator " + generator.toStdString());
    }
    return cases;
}

} // namespace

std::vector<HostileCase> readHostileCases(const QString& path, const QString& serverBase,
                                          const std::function<QByteArray(const QString&)>& valid)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    std::vector<HostileCase> cases;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        // A line that is not valid JSON throws. One that parses to something other than an object
        // gives an empty object and is kept.
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error("bad case line: " + line.toStdString());
        const HostileCase base = caseFrom(object, serverBase);
        const QString generator = object.value(QLatin1String("generator")).toString();
        // With no generator, the line is one case as written.
        if (generator.isEmpty()) {
            cases.push_back(base);
            continue;
        }
        for (HostileCase& hostile : generated(base, generator, valid))
            cases.push_back(std::move(hostile));
    }
    return cases;
}

QByteArray gzipped(const QByteArray& data)
{
    z_stream stream {};
    // 15 window bits plus 16: a gzip header and trailer.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest output this input can produce, so one deflate call with
    // Z_FINISH writes the whole stream, and the buffer is then cut to total_out.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray pngDeclaring(QByteArray png, quint32 width, quint32 height)
{
    // Signature (8), IHDR length and type (8), then width and height; the
    // chunk's CRC covers its type and data (17 bytes from offset 12).
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    // The CRC goes right after the 13 data bytes, at offset 12 + 17 = 29, so a reader's checksum
    // check still passes with the new size.
    qToBigEndian(static_cast<quint32>(crc), png.data() + 29);
    return png;
}
