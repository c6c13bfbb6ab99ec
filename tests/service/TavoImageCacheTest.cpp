/*
 * Tests TavoImageCache, which keeps ad images as files in its own directory below the documents
 * directory and keeps browser icons apart from them. Freshness is measured from a file's
 * modification time against the manual clock. The tests check replacing and renewing on store,
 * null images and non-image files, and names that try to leave the directory or share a file. They
 * also check symbolic links, and the bounds on entry count and total size, where the oldest files
 * go first.
 */
#include "QtPrinters.h"
#include "ServiceTest.h"

#include "tavo/service/TavoImageCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>

using namespace testing;

namespace {

// One day in seconds, for the ages passed to setFileAge.
constexpr double day = 86400.0;

class TavoImageCacheTest : public ServiceTest {
protected:
    TavoImageCache& cache() { return TavoImageCache::sharedCache(); }

    static QImage image(QRgb color)
    {
        QImage filled(4, 3, QImage::Format_ARGB32);
        filled.fill(color);
        return filled;
    }

    static std::optional<QRgb> colorOf(const std::optional<QImage>& fetched)
    {
        if (!fetched)
            return std::nullopt;
        // Each test image is one solid colour, so its first pixel tells which store a fetch found.
        return fetched->convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
    }

    // Every file and link below the documents directory, relative to it.
    QStringList entriesInDocuments() const
    {
        QStringList entries;
        // Hidden and system entries are included, so dot-files and symbolic links, broken ones
        // too, show up in the listing.
        QDirIterator it(documentsPath(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(documentsPath()).relativeFilePath(it.next());
        return entries;
    }
};

TEST_F(TavoImageCacheTest, StoredImagesStayFreshForAbout36Days)
{
    struct Row {
        int line;
        double age; // seconds before now
        bool fresh;
    };
    // 36 days is 3110400 s and 37 days is 3196800 s. The rows put the freshness limit at 3141592
    // s: fresh up to and including it, stale one second later. A time in the future counts as
    // fresh.
    const Row rows[] = {
        {__LINE__, 0, true},
        {__LINE__, 36 * day, true},
        {__LINE__, 3141592.0, true}, // the limit itself
        {__LINE__, 3141593.0, false},
        {__LINE__, 37 * day, false},
        {__LINE__, -day, true}, // a time in the future
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Storing anew on each row resets the file before setFileAge ages it.
        cache().storeImage(image(qRgb(200, 0, 0)), "back");
        ASSERT_TRUE(cache().imageIsInCache("back"));
        setFileAge(cache().pathForName("back"), row.age);
        EXPECT_EQ(cache().imageIsInCache("back"), row.fresh);
        EXPECT_EQ(colorOf(cache().fetchImageNamed("back")), qRgb(200, 0, 0)) << "stale images are still fetched";
    }
    EXPECT_FALSE(cache().imageIsInCache("never_stored"));
    EXPECT_EQ(cache().fetchImageNamed("never_stored"), std::nullopt);
}

TEST_F(TavoImageCacheTest, StoringAgainReplacesTheFileAndRenewsIt)
{
    cache().storeImage(image(qRgb(0, 0, 255)), "url");
    // 40 days is past the limit, so the entry is stale before the second store.
    setFileAge(cache().pathForName("url"), 40 * day);
    ASSERT_FALSE(cache().imageIsInCache("url"));

    cache().storeImage(image(qRgb(0, 255, 0)), "url");
    EXPECT_TRUE(cache().imageIsInCache("url"));
    EXPECT_EQ(colorOf(cache().fetchImageNamed("url")), qRgb(0, 255, 0));
    EXPECT_EQ(QFileInfo(cache().pathForName("url")).fileName(), "url") << "plain names are the file names";
    EXPECT_EQ(readFile(cache().pathForName("url"))->left(8), QByteArray("\x89PNG\r\n\x1a\n"));

    // Only the clock moves here, so freshness is measured against the manual clock, with the file
    // left untouched.
    clock.advance(TavoImageCache::freshnessInterval + 1);
    EXPECT_FALSE(cache().imageIsInCache("url")) << "ages follow the clock";
}

TEST_F(TavoImageCacheTest, WhatIsNoImageGivesNothing)
{
    // A null QImage leaves no file behind.
    cache().storeImage(QImage(), "null");
    EXPECT_FALSE(QFileInfo::exists(cache().pathForName("null")));
    // A file that does not decode as an image is fetched as nothing.
    writeFile(cache().pathForName("text"), "not a picture");
    EXPECT_EQ(cache().fetchImageNamed("text"), std::nullopt);
}

TEST_F(TavoImageCacheTest, HostileNamesStayInsideAndKeepTheirOwnFiles)
{
    const QString names[] = {
        "../outside",
        "../../../../tmp/escaped",
        "/tmp/absolute",
        "..",
        ".",
        "",
        ".hidden",
        "a/b",
        QString::fromLatin1("nul\0byte", 8),
        "line\nbreak",
        "%2E%2E",  // looks like an escaped "..": must not share its file
        "%",       // looks like the escaped empty name
        "back",    // a plain name beside them
    };
    int index = 0;
    for (const QString& name : names)
        cache().storeImage(image(qRgb(index++, 10, 20)), name);

    index = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(cache().imageIsInCache(name));
        EXPECT_EQ(colorOf(cache().fetchImageNamed(name)), qRgb(index++, 10, 20)) << "the same name finds its file";
        EXPECT_EQ(QFileInfo(cache().pathForName(name)).absolutePath(),
                  QFileInfo(TavoImageCache::imageCacheDirectory()).absoluteFilePath());
    }
    QStringList expected{"tavo", "tavo/image_cache", "tavo/browser_icons"};
    for (const QString& entry : entriesInDocuments()) {
        if (entry.startsWith("Preferences"))
            continue;
        // Only the three directories, files directly inside image_cache, and the location and
        // localization caches may appear; any other entry fails the check.
        EXPECT_TRUE(expected.contains(entry) || (entry.startsWith("tavo/image_cache/") && entry.count('/') == 2)
                    || entry.startsWith("tavo/location_cache") || entry.startsWith("tavo/localization_cache"))
            << entry.toStdString();
    }
    // Thirteen names leave thirteen files, so no two names share a file.
    EXPECT_EQ(QDir(TavoImageCache::imageCacheDirectory()).entryList(QDir::Files | QDir::Hidden).size(),
              static_cast<qsizetype>(std::size(names)));
    EXPECT_FALSE(QFileInfo::exists("/tmp/escaped"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute"));
}

TEST_F(TavoImageCacheTest, SymbolicLinksAreNeitherFollowedNorWrittenThrough)
{
    // A link in the cache pointing outside it, at a file that looks fresh.
    const QString outside = QDir(documentsPath()).filePath("outside.png");
    writeFile(outside, "outside content");
    setFileAge(outside, 0);
    const QString link = cache().pathForName("link");
    ASSERT_TRUE(QFile::link(outside, link));

    // The link itself is old; only following it would find a fresh file.
    const timespec times[2] = {{static_cast<time_t>(clock.wallTime()), 0},
                               {static_cast<time_t>(clock.wallTime() - 40 * day), 0}};
    // AT_SYMLINK_NOFOLLOW sets the times on the link itself and leaves the outside file fresh.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    // The entry is stale, so the check reads the link's own time and does not follow it.
    EXPECT_FALSE(cache().imageIsInCache("link"));

    cache().storeImage(image(qRgb(1, 2, 3)), "link");
    // Storing replaced the link with a regular file instead of writing into the link's target.
    EXPECT_EQ(readFile(outside), QByteArray("outside content"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(colorOf(cache().fetchImageNamed("link")), qRgb(1, 2, 3));
}

TEST_F(TavoImageCacheTest, BrowserIconsAreOutOfReachOfAdIconNames)
{
    cache().storeBrowserIcon(image(qRgb(1, 1, 1)), "back");
    // Browser icons and ad images live in separate directories, so the same name does not collide.
    cache().storeImage(image(qRgb(2, 2, 2)), "back"); // an ad naming its icon "back"
    EXPECT_EQ(colorOf(cache().fetchBrowserIcon("back")), qRgb(1, 1, 1));
    EXPECT_EQ(colorOf(cache().fetchImageNamed("back")), qRgb(2, 2, 2));

    cache().storeImage(image(qRgb(3, 3, 3)), "forward");
    EXPECT_FALSE(cache().browserIconIsInCache("forward"));
    EXPECT_EQ(cache().fetchBrowserIcon("forward"), std::nullopt);
    // Relative, escaped and absolute names aimed at browser_icons neither find the icon nor
    // overwrite it.
    for (const QString name : {"../browser_icons/back", "%2E%2E/browser_icons/back", "/../../browser_icons/back"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(cache().imageIsInCache(name));
        cache().storeImage(image(qRgb(4, 4, 4)), name);
    }
    EXPECT_TRUE(cache().browserIconIsInCache("back"));
    EXPECT_EQ(colorOf(cache().fetchBrowserIcon("back")), qRgb(1, 1, 1));
}

TEST_F(TavoImageCacheTest, AdIconsAreBoundedByCountOldestFirst)
{
    cache().storeBrowserIcon(image(qRgb(9, 9, 9)), "back");
    const auto name = [](int index) { return QStringLiteral("icon%1").arg(index); };
    // maximumEntryCount icons stored one second apart fill the cache, with icon0 the oldest and
    // icon1 next.
    for (int index = 0; index < TavoImageCache::maximumEntryCount; ++index) {
        cache().storeImage(image(qRgb(index % 256, 0, 0)), name(index));
        clock.advance(1);
    }
    // Renewing icon0 makes icon1 the oldest, so the extra store pushes the count one over the
    // limit and removes only icon1.
    cache().storeImage(image(qRgb(0, 0, 0)), name(0)); // renewed: now the newest
    clock.advance(1);
    cache().storeImage(image(qRgb(0, 0, 0)), "one too many");

    const QDir directory(TavoImageCache::imageCacheDirectory());
    EXPECT_EQ(directory.entryList(QDir::Files | QDir::Hidden).size(), TavoImageCache::maximumEntryCount);
    EXPECT_FALSE(QFileInfo::exists(cache().pathForName(name(1)))) << "the oldest goes first";
    for (const QString& kept : {name(0), name(2), name(TavoImageCache::maximumEntryCount - 1), QStringLiteral("one too many")})
        EXPECT_TRUE(cache().imageIsInCache(kept)) << kept.toStdString();
    // The browser icon sits in another directory and is neither counted nor removed.
    EXPECT_TRUE(cache().browserIconIsInCache("back")) << "browser icons stay";
}

TEST_F(TavoImageCacheTest, AdIconsAreBoundedByTotalSize)
{
    // Noise keeps its size as PNG: about 1.9 MiB at 700 x 700, 4.6 MiB at 1100 x 1100.
    const auto noise = [](int side) {
        QImage filled(side, side, QImage::Format_ARGB32);
        // Seeding the generator with the side makes the noise the same on every run.
        QRandomGenerator random(side);
        for (int y = 0; y < side; ++y)
            random.fillRange(reinterpret_cast<quint32*>(filled.scanLine(y)), side);
        return filled;
    };
    const QDir directory(TavoImageCache::imageCacheDirectory());
    const auto total = [&] {
        qint64 sum = 0;
        for (const QFileInfo& file : directory.entryInfoList(QDir::Files | QDir::Hidden))
            sum += file.size();
        return sum;
    };
    // Three images of about 1.9 MiB each push the total over maximumTotalSize on the third store,
    // so the oldest, "first", is removed.
    for (const char* name : {"first", "second", "third"}) {
        cache().storeImage(noise(700), name);
        clock.advance(1);
    }
    EXPECT_FALSE(QFileInfo::exists(cache().pathForName("first")));
    EXPECT_TRUE(cache().imageIsInCache("second"));
    EXPECT_TRUE(cache().imageIsInCache("third"));
    EXPECT_LE(total(), TavoImageCache::maximumTotalSize);

    // An image larger than maximumTotalSize on its own is not stored at all.
    cache().storeImage(noise(1100), "larger than the whole cache");
    EXPECT_FALSE(QFileInfo::exists(cache().pathForName("larger than the whole cache")));
    EXPECT_TRUE(cache().imageIsInCache("second")) << "nothing is removed for an image that is not stored";
}

} // namespace
