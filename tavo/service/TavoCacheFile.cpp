#include "TavoCacheFile.h"

#include "platform/core/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <cmath>
#include <sys/stat.h>

namespace {

bool needsEscaping(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return true;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('%') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

QString TavoCacheFile::safeFileName(const QString& name)
{
    if (!needsEscaping(name))
        return name;
    // toPercentEncoding keeps letters, digits and "-._~"; "." is escaped too
    // so that no escaped name can be "." or ".." or start with a dot.
    QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), QByteArrayLiteral(".")));
    // The empty name has no bytes to escape: give it a name of its own that
    // no other name escapes to.
    return escaped.isEmpty() ? QStringLiteral("%") : escaped;
}

bool TavoCacheFile::writeAtomically(const QString& path, const QByteArray& data)
{
    // Cached content can be fetched again: no need to wait for the disk.
    if (!AtomicFile::write(path, data, AtomicFile::Durability::Unsynced))
        return false;
    QFile written(path);
    if (written.open(QIODevice::ReadOnly)) {
        const auto ms = static_cast<qint64>(std::llround(Date::now().timeIntervalSince1970() * 1000.0));
        written.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime);
    }
    return true;
}

std::optional<Date> TavoCacheFile::modificationDate(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Date::fromTimeIntervalSince1970(static_cast<double>(status.st_mtim.tv_sec)
                                           + static_cast<double>(status.st_mtim.tv_nsec) / 1e9);
}

void TavoCacheFile::createDirectory(const QString& path)
{
    QDir().mkpath(path);
}
