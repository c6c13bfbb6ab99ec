#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The ad component's small, often used images (browser toolbar icons,
// action icons) as PNG files in "tavo/image_cache" under the documents
// directory, one file per name. No copy is kept in memory.
//
// Names come from the ad server, so each is turned into a file name with
// TavoCacheFile::safeFileName: a plain name is the file name itself, any
// other is escaped and never reaches outside the directory.
//
// The single instance lives as long as the process; main thread only.
class TavoImageCache {
public:
    // A stored image counts as fresh for this many seconds (about 36.4 days).
    static constexpr double freshnessInterval = 3141592.0;

    static TavoImageCache& sharedCache();

    // Sets the directory anew from the current documents directory. For tests.
    static void resetForTesting();

    static QString imageCacheDirectory();
    // The file that holds the image of that name.
    QString pathForName(const QString& name) const;

    // Writes the image's PNG form, replacing an older file; the file is then
    // fresh. A null image writes nothing; a failed write is silent.
    void storeImage(const QImage& image, const QString& name);
    // Whether a file of that name exists (a symbolic link is not followed)
    // and was written at most freshnessInterval seconds ago.
    bool imageIsInCache(const QString& name) const;
    // The image in the file of that name, fresh or not; nothing when there
    // is no file or it holds no image.
    std::optional<QImage> fetchImageNamed(const QString& name) const;

    TavoImageCache(const TavoImageCache&) = delete;
    TavoImageCache& operator=(const TavoImageCache&) = delete;

private:
    TavoImageCache();
    void initializeClassValues();

    QString m_directory;
};
