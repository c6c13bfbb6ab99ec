/*
 * Tests the shared localizer against a local HTTP fixture server. Tables are fetched for the
 * preferred language and stored byte for byte in a cache directory below the documents directory.
 * They are read back only after the shared instance is reset, which the tests treat as a new
 * process. The fixture points the static URL setting at the server and prefers German, so most
 * tests route the German table path. Downloads finish in callbacks, so each check first waits on
 * the server's request count and then settles with one extra request. Lookups fall back to the key
 * whenever no usable translation exists.
 */
#include "QtPrinters.h"
#include "ServiceTest.h"

#include "platform/core/Defaults.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoURLDownload.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace testing;

namespace {

// Every table URL is built from this path prefix, and the expected document paths show its last
// segment reused as the cache subdirectory.
const std::string tablePath = "/static/iphone/i18n/20090617/";

class TavoLocalizerTest : public ServiceTest {
protected:
    TavoLocalizerTest()
    {
        // Set before any lookup so table URLs point at the fixture server; the empty path yields
        // the server's base URL.
        setEnvironment("TAVO_STATIC_URL", server.url("").toUtf8());
        // German comes first, so it is the preferred language and de.strings is the table most
        // tests route.
        setLanguages(QVariantList{"de", "en"});
    }

    // Every call returns the same shared instance, so a table loaded once stays in use until
    // resetForTesting.
    TavoLocalizer& localizer() { return TavoLocalizer::sharedLocalizer(); }

    // Starts the download and waits until the server has answered and the
    // answer has been handled (the localizer writes in its callback).
    void downloadAndWait()
    {
        // Counting from the current total lets the helper run several times in one test, as the
        // table-driven tests do.
        const std::size_t before = server.requestCount();
        localizer().downloadResourcesIfNecessary();
        // An arriving request only shows the server saw it; the cache file is written later in the
        // localizer's callback, hence the settle below.
        ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() > before; }));
        settle();
    }

    // One more round trip through the event loop and the server, so that
    // the callbacks of earlier downloads have run.
    void settle()
    {
        // An empty reply is enough, since only the round trip matters.
        server.route("/settle", {});
        bool done = false;
        auto download = TavoURLDownload::create();
        download->setDelegate(this);
        // Both selectors set the same flag, so a failed settle request still ends the wait instead
        // of running into the wait's limit.
        download->setSuccessSelector([&](TavoURLDownload&) { done = true; });
        download->setFailureSelector([&](TavoURLDownload&) { done = true; });
        download->loadContentsOfURLAtString(server.url("/settle"));
        ASSERT_TRUE(EventLoopWait::until([&] { return done; }));
    }

    QString cachePath(const QString& fileName) const
    {
        // Derives the expected location from the localizer's own cache directory rather than a
        // fixed path.
        return QDir(TavoLocalizer::localizationCacheDirectory()).filePath(fileName);
    }

    // Every file below the documents directory, relative to it.
    QStringList filesInDocuments() const
    {
        QStringList files;
        // Hidden entries are listed too, so a leftover dot-file would show up.
        QDirIterator it(documentsPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(documentsPath()).relativeFilePath(it.next());
        // Sorted so results do not depend on the directory iteration order.
        files.sort();
        return files;
    }

    HttpFixtureServer server;
};

TEST_F(TavoLocalizerTest, TableDownloadedAfterTheFirstLookupServesOnlyTheNextProcess)
{
    // The table includes a comment and an entry with an empty translation, both of which lookups
    // must cope with.
    const QByteArray table = "/* German */\n\"Cancel\" = \"Abbrechen\";\n\"Ok\" = \"\";\n";
    server.route(tablePath + "de.strings", {200, table});

    // With no cache file yet the first lookup answers with the key, and the later checks show this
    // outcome stays fixed until the reset.
    EXPECT_EQ(localizer().localizedStringForKey("Cancel"), "Cancel");
    downloadAndWait();
    EXPECT_EQ(readFile(cachePath("de.strings")), table) << "stored byte for byte";
    EXPECT_THAT(filesInDocuments(), Contains(QStringLiteral("tavo/localization_cache/20090617/de.strings")));
    // Listing hidden files as well proves the download leaves only the final file in the cache
    // directory.
    EXPECT_THAT(QDir(TavoLocalizer::localizationCacheDirectory()).entryList(QDir::Files | QDir::Hidden),
                ElementsAre("de.strings"))
        << "no temporary file is left behind";
    EXPECT_EQ(localizer().localizedStringForKey("Cancel"), "Cancel") << "the table is read once per process";

    TavoLocalizer::resetForTesting(); // the next start of the application
    EXPECT_EQ(localizer().localizedStringForKey("Cancel"), "Abbrechen");
    EXPECT_EQ(localizer().localizedStringForKey("Ok"), "Ok") << "an empty translation shows the key";
    EXPECT_EQ(localizer().localizedStringForKey("Whoops"), "Whoops");

    // Comparing the counts before and after shows that a cache file, once present, suppresses any
    // further fetch.
    const std::size_t requests = server.requestCount();
    localizer().downloadResourcesIfNecessary();
    EXPECT_EQ(server.requestCount(), requests) << "a cached table is not fetched again";
    // The table fetch is the first recorded request, because no settle request ran before it.
    const HttpFixtureServer::Request seen = server.requests().front();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, tablePath + "de.strings");
}

TEST_F(TavoLocalizerTest, LookupsReadWhateverTheCacheFileHolds)
{
    struct Row {
        int line;
        std::optional<QByteArray> file; // nothing: no file
        QString key;
        QString expected;
    };
    // An empty file, an empty value, a missing key, a cut-off quoted string and a property list
    // without a dictionary all fall back to the key; only a proper text or XML entry translates.
    const Row rows[] = {
        {__LINE__, std::nullopt, "Cancel", "Cancel"},
        {__LINE__, QByteArray(), "Cancel", "Cancel"},                          // the server has no table
        {__LINE__, QByteArray("\"Cancel\" = \"\";"), "Cancel", "Cancel"},
        {__LINE__, QByteArray("\"Cancel\" = \"Annuler\";"), "Cancel", "Annuler"},
        {__LINE__, QByteArray("\"Cancel\" = \"Annuler\";"), "Call", "Call"},   // no entry
        {__LINE__, QByteArray("\"Cancel\" = \"Annul"), "Cancel", "Cancel"},     // malformed
        {__LINE__, QByteArray("<plist><dict><key>Cancel</key><string>Annuler</string></dict></plist>"), "Cancel",
         "Annuler"},
        {__LINE__, QByteArray("<plist><array/></plist>"), "Cancel", "Cancel"}, // no dictionary
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Removed first so a row without a file does not see the previous row's file.
        QFile::remove(cachePath("de.strings"));
        if (row.file)
            writeFile(cachePath("de.strings"), *row.file);
        // Reset after writing because the table is read only once per process.
        TavoLocalizer::resetForTesting();
        EXPECT_EQ(localizer().localizedStringForKey(row.key), row.expected);
    }
}

TEST_F(TavoLocalizerTest, OnlyServerRefusalsAreRemembered)
{
    struct Row {
        int line;
        HttpFixtureServer::Reply reply;
        bool remembered; // an empty file, so the table is never asked for again
    };
    // Status 404 and 500 count as refusals and leave an empty file, while a connection dropped
    // after 5 of 100 body bytes leaves nothing, so the table is fetched again.
    const Row rows[] = {
        {__LINE__, {404, "no such table"}, true},
        {__LINE__, {500, "busy"}, true},
        {__LINE__, HttpFixtureServer::Reply(200, QByteArray(100, 'x')).droppedAfter(5), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        QFile::remove(cachePath("de.strings"));
        // Re-routing the same path lets each row change only the reply.
        server.route(tablePath + "de.strings", row.reply);
        downloadAndWait();
        if (row.remembered) {
            // The refusal is kept as an empty file, which lookups treat as having no table.
            EXPECT_EQ(readFile(cachePath("de.strings")), QByteArray());
        } else {
            EXPECT_FALSE(QFileInfo::exists(cachePath("de.strings")));
        }
        const std::size_t requests = server.requestCount();
        localizer().downloadResourcesIfNecessary();
        if (row.remembered) {
            // With the refusal remembered no fetch starts, so the settle request is the only one
            // added.
            settle();
            EXPECT_EQ(server.requestCount(), requests + 1) << "only the settling request";
        } else {
            // Without a file the call fetches again; waiting for exactly one more request confirms
            // it, and the settle lets that download's callback finish before the next row.
            EXPECT_TRUE(EventLoopWait::until([&] { return server.requestCount() == requests + 1; }));
            settle();
        }
    }
}

TEST_F(TavoLocalizerTest, TimedOutDownloadIsTriedAgain)
{
    // The held reply keeps the request open until release, so the clock advance below, not an
    // answer, is what ends this download.
    server.route(tablePath + "de.strings", HttpFixtureServer::Reply(200, "\"a\" = \"b\";").held());
    localizer().downloadResourcesIfNecessary();
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 1; }));
    clock.advance(60);
    // A timed-out download writes no file, so the table still counts as missing and may be fetched
    // again.
    EXPECT_FALSE(QFileInfo::exists(cachePath("de.strings")));

    // After release the route gets an ordinary reply, so the retry is answered at once.
    server.release();
    server.route(tablePath + "de.strings", {200, "\"a\" = \"b\";"});
    downloadAndWait();
    EXPECT_EQ(server.requestCount(), 3u); // held, settle, again
    EXPECT_EQ(readFile(cachePath("de.strings")), QByteArray("\"a\" = \"b\";"));
}

TEST_F(TavoLocalizerTest, LanguageCodeIsEscapedInTheURLButNotInTheFileName)
{
    struct Row {
        int line;
        QString language;
        QString fileName;
        std::string target;
    };
    // A plain code passes unchanged, while space and angle brackets are percent-encoded in the
    // request target (space to %20, < to %3C, > to %3E) and the cache file keeps the raw
    // characters.
    const Row rows[] = {
        {__LINE__, "pt-PT", "pt-PT.strings", tablePath + "pt-PT.strings"},
        {__LINE__, "zh Hant<x>", "zh Hant<x>.strings", tablePath + "zh%20Hant%3Cx%3E.strings"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        setLanguages(QVariantList{row.language});
        EXPECT_EQ(localizer().preferredLanguage(), row.language);
        const QString path = localizer().stringsPathForLanguage(row.language);
        EXPECT_EQ(path, cachePath(row.fileName));
        server.route(tablePath + row.fileName.toStdString(), {200, "\"Cancel\" = \"x\";"});
        downloadAndWait();
        // Checking the raw target the server saw proves the escaping itself, not only that the
        // route matched.
        EXPECT_THAT(server.requests(), Contains(Field(&HttpFixtureServer::Request::target, row.target)));
        EXPECT_EQ(readFile(path), QByteArray("\"Cancel\" = \"x\";"));
    }
}

TEST_F(TavoLocalizerTest, HostileLanguageCodesStayInsideTheCacheDirectory)
{
    // Path separators, dot segments, an absolute path and an embedded NUL (length 8 keeps it in
    // the string) must all map to a file directly inside the cache directory.
    const QString hostile[] = {"../../../escaped", "..", "/tmp/absolute", QString::fromLatin1("nul\0byte", 8)};
    for (const QString& language : hostile) {
        SCOPED_TRACE(language.toStdString());
        setLanguages(QVariantList{language});
        const QString path = localizer().stringsPathForLanguage(language);
        // Only the parent directory is compared, so any file name is accepted as long as it stays
        // inside the cache directory.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(TavoLocalizer::localizationCacheDirectory()).absoluteFilePath());
        downloadAndWait(); // the server knows no such table: an empty file is remembered
        EXPECT_EQ(readFile(path), QByteArray());
    }
    // Every file written during the test must lie in the cache directory or under Preferences;
    // anything else means a language code left the directory.
    for (const QString& file : filesInDocuments()) {
        EXPECT_TRUE(file.startsWith("tavo/localization_cache/20090617/") || file.startsWith("Preferences/"))
            << file.toStdString();
    }
    // An absolute code must not be honoured as a path outside the documents directory either.
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute.strings"));
}

TEST_F(TavoLocalizerTest, PreferredLanguageAndLocaleComeFromTheUserDefaults)
{
    struct Row {
        int line;
        QVariant languages; // invalid: not set
        std::optional<QString> expected;
    };
    // Only a list whose first entry is a string yields that entry; an unset value yields no
    // language, and an empty list, a plain string or a non-string first entry fall back to
    // English.
    const Row rows[] = {
        {__LINE__, QVariantList{"fr", "en"}, "fr"},
        {__LINE__, QVariant(), std::nullopt},
        {__LINE__, QVariantList{}, "en"},          // an empty list means English
        {__LINE__, QVariant("de"), "en"},          // not a list
        {__LINE__, QVariantList{42, "de"}, "en"},  // a first entry that is no string
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        setLanguages(row.languages);
        EXPECT_EQ(localizer().preferredLanguage(), row.expected);
    }

    // Without a language nothing is fetched and every text stays English.
    setLanguages(QVariant());
    localizer().downloadResourcesIfNecessary();
    EXPECT_EQ(localizer().localizedStringForKey("Cancel"), "Cancel");
    EXPECT_EQ(server.requestCount(), 0u);

    // The second argument sets the stored locale, which is returned as it stands.
    setLanguages(QVariantList{"de"}, QStringLiteral("de_CH"));
    EXPECT_EQ(localizer().currentLocale(), "de_CH");
    setLanguages(QVariantList{"de"}, std::nullopt);
    EXPECT_EQ(localizer().currentLocale(), std::nullopt);
    // A stored locale that is not a string reads as absent.
    Defaults::standard().setObject(7, "AppleLocale");
    EXPECT_EQ(localizer().currentLocale(), std::nullopt);
}

TEST_F(TavoLocalizerTest, CodeOutsideASCIIFormsNoURLAndLeavesNoFile)
{
    // The code contains a character outside ASCII, so no table URL can be formed for it.
    setLanguages(QVariantList{QString::fromUtf8("fran\u00e7ais")});
    localizer().downloadResourcesIfNecessary();
    settle();
    EXPECT_EQ(server.requestCount(), 1u) << "only the settling request";
    // No file is created, not even an empty one, because no server refusal was ever received.
    EXPECT_FALSE(QFileInfo::exists(localizer().stringsPathForLanguage(*localizer().preferredLanguage())));
}

} // namespace
