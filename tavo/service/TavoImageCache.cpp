/*
 * Stores images as PNG files in two directories, set at construction or by resetForTesting, with
 * names passed through TavoCacheFile::safeFileName. Freshness comes from each file's modification
 * time. Storing an ad icon writes it atomically, then prunes that directory oldest first until the
 * count and total size bounds both hold. Browser icons go through the same store but are never
 * pruned. Reads decode the file through Image every time.
 */
#include "TavoImageCache.h"

#include "TavoCacheFile.h"

#include "platform/core/Paths.h"
#include "platform/graphics/Image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct CacheEntry {
    QString path;
    double modified; // seconds since 1970
    qint64 size;
};

// The files of a directory, oldest first; a symbolic link counts as itself.
std::vector<CacheEntry> entriesOldestFirst(const QString& directory)
{
    std::vector<CacheEntry> entries;
    const QDir dir(directory);
    // Hidden and System are included so that dot files and broken symbolic links are counted and
    // can be pruned too.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        const std::optional<Date> modified = TavoCacheFile::modificationDate(path);
        const QFileInfo info(path);
        // A file whose time cannot be read sorts first, as minus infinity, so it is removed before
        // any dated file. A symbolic link counts as zero bytes.
        entries.push_back({path, modified ? modified->timeIntervalSince1970() : -std::numeric_limits<double>::infinity(),
                           info.isSymLink() ? 0 : info.size()});
    }
    std::sort(entries.begin(), entries.end(), [](const CacheEntry& a, const CacheEntry& b) {
        // Ties are broken by path, so the order, and with it the choice of files to remove, is
        // deterministic.
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    return entries;
}

} // namespace

TavoImageCache& TavoImageCache::sharedCache()
{
    static TavoImageCache* const cache = new TavoImageCache; // lives as long as the process
    return *cache;
}

TavoImageCache::TavoImageCache()
{
    initializeClassValues();
}

void TavoImageCache::resetForTesting()
{
    sharedCache().initializeClassValues();
}

void TavoImageCache::initializeClassValues()
{
    m_directory = imageCacheDirectory();
    m_browserIconDirectory = browserIconDirectory();
    // Failure is ignored here, and later writes into the directory then fail silently.
    TavoCacheFile::createDirectory(m_directory);
    TavoCacheFile::createDirectory(m_browserIconDirectory);
}

QString TavoImageCache::imageCacheDirectory()
{
    return QDir(Paths::documentsDirectory()).filePath(QStringLiteral("tavo/image_cache"));
}

QString TavoImageCache::browserIconDirectory()
{
    return QDir(Paths::documentsDirectory()).filePath(QStringLiteral("tavo/browser_icons"));
}

QString TavoImageCache::pathForName(const QString& name) const
{
    return QDir(m_directory).filePath(TavoCacheFile::safeFileName(name));
}

QString TavoImageCache::browserIconPath(const QString& name) const
{
    return QDir(m_browserIconDirectory).filePath(TavoCacheFile::safeFileName(name));
}

void TavoImageCache::storeImage(const QImage& image, const QString& name)
{
    const QString path = pathForName(name);
    if (store(image, path, maximumTotalSize))
        removeOldestBeyondBounds(path);
}

bool TavoImageCache::imageIsInCache(const QString& name) const
{
    return isFresh(pathForName(name));
}

std::optional<QImage> TavoImageCache::fetchImageNamed(const QString& name) const
{
    return fetch(pathForName(name));
}

void TavoImageCache::storeBrowserIcon(const QImage& image, const QString& name)
{
    // The per-image size bound applies here too, but this directory is never pruned.
    store(image, browserIconPath(name), maximumTotalSize);
}

bool TavoImageCache::browserIconIsInCache(const QString& name) const
{
    return isFresh(browserIconPath(name));
}

std::optional<QImage> TavoImageCache::fetchBrowserIcon(const QString& name) const
{
    return fetch(browserIconPath(name));
}

bool TavoImageCache::store(const QImage& image, const QString& path, qint64 maximumSize)
{
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The bound is checked on the encoded PNG, so a single image over 4 MiB is dropped rather than
    // emptying the whole cache to make room.
    if (!image.save(&buffer, "PNG") || png.size() > maximumSize)
        return false;
    return TavoCacheFile::writeAtomically(path, png);
}

bool TavoImageCache::isFresh(const QString& path)
{
    const std::optional<Date> modified = TavoCacheFile::modificationDate(path);
    if (!modified)
        return false;
    // Example: a file written 10 s ago gives -10 and is fresh; one written 3141593 s ago gives
    // -3141593 and is not.
    const double age = modified->timeIntervalSinceNow(); // negative for the past
    if (std::isnan(age))
        return false;
    return age >= -freshnessInterval; // a time in the future counts as fresh
}

// A cache file goes through the same checks as any image from outside: the
// folder may hold what someone else put there.
std::optional<QImage> TavoImageCache::fetch(const QString& path)
{
    const Image image = Image::imageWithContentsOfFile(path);
    if (image.isNull())
        return std::nullopt;
    return image.qImage();
}

// The file just written stays, even when others are as old as it.
void TavoImageCache::removeOldestBeyondBounds(const QString& keptPath) const
{
    std::vector<CacheEntry> entries = entriesOldestFirst(m_directory);
    qint64 total = 0;
    for (const CacheEntry& entry : entries)
        total += entry.size;
    qsizetype count = qsizetype(entries.size());
    for (const CacheEntry& entry : entries) {
        // Stops as soon as both bounds hold. With 257 files totalling under 4 MiB, only the oldest
        // file is removed.
        if (count <= maximumEntryCount && total <= maximumTotalSize)
            break;
        // A file that cannot be removed stays counted and the loop tries the next oldest, so the
        // bounds may still be exceeded when it ends.
        if (entry.path == keptPath || !QFile::remove(entry.path))
            continue;
        --count;
        total -= entry.size;
    }
}
