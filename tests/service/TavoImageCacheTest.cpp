#include "QtPrinters.h"
#include "ServiceTest.h"

#include "tavo/service/TavoImageCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

using namespace testing;

namespace {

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
        return fetched->convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
    }

    // Every file and link below the documents directory, relative to it.
    QStringList entriesInDocuments() const
    {
        QStringList entries;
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
    setFileAge(cache().pathForName("url"), 40 * day);
    ASSERT_FALSE(cache().imageIsInCache("url"));

    cache().storeImage(image(qRgb(0, 255, 0)), "url");
    EXPECT_TRUE(cache().imageIsInCache("url"));
    EXPECT_EQ(colorOf(cache().fetchImageNamed("url")), qRgb(0, 255, 0));
    EXPECT_EQ(QFileInfo(cache().pathForName("url")).fileName(), "url") << "plain names are the file names";
    EXPECT_EQ(readFile(cache().pathForName("url"))->left(8), QByteArray("\x89PNG\r\n\x1a\n"));

    clock.advance(TavoImageCache::freshnessInterval + 1);
    EXPECT_FALSE(cache().imageIsInCache("url")) << "ages follow the clock";
}

TEST_F(TavoImageCacheTest, WhatIsNoImageGivesNothing)
{
    cache().storeImage(QImage(), "null");
    EXPECT_FALSE(QFileInfo::exists(cache().pathForName("null")));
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
    QStringList expected{"tavo", "tavo/image_cache"};
    for (const QString& entry : entriesInDocuments()) {
        if (entry.startsWith("Preferences"))
            continue;
        EXPECT_TRUE(expected.contains(entry) || (entry.startsWith("tavo/image_cache/") && entry.count('/') == 2)
                    || entry.startsWith("tavo/location_cache") || entry.startsWith("tavo/localization_cache"))
            << entry.toStdString();
    }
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
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_FALSE(cache().imageIsInCache("link"));

    cache().storeImage(image(qRgb(1, 2, 3)), "link");
    EXPECT_EQ(readFile(outside), QByteArray("outside content"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(colorOf(cache().fetchImageNamed("link")), qRgb(1, 2, 3));
}

} // namespace
