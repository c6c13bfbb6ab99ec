#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The ad component's small, often used images as PNG files under the
// documents directory, one file per name. No copy is kept in memory.
//
// Two shelves: the icons that ads name (action icons) in "tavo/image_cache",
// and the browser's toolbar icons ("back", "forward", ...) in
// "tavo/browser_icons", where no name from an ad reaches, so an ad naming
// "back" neither reads nor replaces the browser's icon.
//
// Ad icon names come from the ad server, so each is turned into a file name
// with TavoCacheFile::safeFileName: a plain name is the file name itself,
// any other is escaped and never reaches outside the directory. As the
// server chooses the names, the ad icons are bounded by count and total
// size: storing one removes the oldest beyond either bound. Browser icons
// are few, fixed by the component, and never removed.
//
// The single instance lives as long as the process; main thread only.
class TavoImageCache {
public:
    // A stored image counts as fresh for this many seconds (about 36.4 days).
    static constexpr double freshnessInterval = 3141592.0;
    // The bounds of the ad icons; an image whose PNG form alone is larger
    // than the total is not stored.
    static constexpr int maximumEntryCount = 256;
    static constexpr qint64 maximumTotalSize = 4 * 1024 * 1024;

    static TavoImageCache& sharedCache();

    // Sets the directories anew from the current documents directory. For tests.
    static void resetForTesting();

    static QString imageCacheDirectory();
    static QString browserIconDirectory();
    // The file that holds the ad icon of that name.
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

    // The same for the browser's toolbar icons.
    void storeBrowserIcon(const QImage& image, const QString& name);
    bool browserIconIsInCache(const QString& name) const;
    std::optional<QImage> fetchBrowserIcon(const QString& name) const;

    TavoImageCache(const TavoImageCache&) = delete;
    TavoImageCache& operator=(const TavoImageCache&) = delete;

private:
    TavoImageCache();
    void initializeClassValues();

    static bool store(const QImage& image, const QString& path, qint64 maximumSize);
    static bool isFresh(const QString& path);
    static std::optional<QImage> fetch(const QString& path);
    QString browserIconPath(const QString& name) const;
    void removeOldestBeyondBounds(const QString& keptPath) const;

    QString m_directory;
    QString m_browserIconDirectory;
};
