#include "TavoImageCache.h"

#include "TavoCacheFile.h"

#include "platform/core/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include <cmath>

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
    TavoCacheFile::createDirectory(m_directory);
}

QString TavoImageCache::imageCacheDirectory()
{
    return QDir(Paths::documentsDirectory()).filePath(QStringLiteral("tavo/image_cache"));
}

QString TavoImageCache::pathForName(const QString& name) const
{
    return QDir(m_directory).filePath(TavoCacheFile::safeFileName(name));
}

void TavoImageCache::storeImage(const QImage& image, const QString& name)
{
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    TavoCacheFile::writeAtomically(pathForName(name), png);
}

bool TavoImageCache::imageIsInCache(const QString& name) const
{
    const std::optional<Date> modified = TavoCacheFile::modificationDate(pathForName(name));
    if (!modified)
        return false;
    const double age = modified->timeIntervalSinceNow(); // negative for the past
    if (std::isnan(age))
        return false;
    return age >= -freshnessInterval; // a time in the future counts as fresh
}

std::optional<QImage> TavoImageCache::fetchImageNamed(const QString& name) const
{
    QImageReader reader(pathForName(name));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}
