/*
 * Tests the Defaults settings store kept in a JSON file. A new store is seeded with language and
 * locale values from the current default QLocale. Values written by one instance come back with
 * their types in another, and an unreadable file counts as empty but still takes writes. The
 * standard store follows the current temporary documents directory. The tests change the default
 * locale, and the fixture's destructor puts the system locale back.
 */
#include "platform/core/Defaults.h"
#include "support/TemporaryDocuments.h"

#include <QFile>
#include <QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testing;

namespace {

class DefaultsTest : public Test {
protected:
    ~DefaultsTest() override { QLocale::setDefault(QLocale::system()); }

    QString storePath() const { return documents.filePath("store.json"); }

    TemporaryDocuments documents;
};

TEST_F(DefaultsTest, NewStoreIsSeededFromTheLocaleAsThePhoneHoldsIt)
{
    struct Row {
        int line;
        const char* locale;
        QVariantList languages;
        QString localeIdentifier;
    };
    // A region that is not its language's main one gives a language-region tag ahead of the bare
    // language. The C locale falls back to en_US, and every row ends its language list with en.
    const Row rows[] = {
        {__LINE__, "de_DE", {"de", "en"}, "de_DE"},
        {__LINE__, "pt_PT", {"pt-PT", "en"}, "pt_PT"}, // a region that is not the language's main one
        {__LINE__, "en_US", {"en"}, "en_US"},
        {__LINE__, "en_GB", {"en-GB", "en"}, "en_GB"},
        {__LINE__, "C", {"en"}, "en_US"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The file is removed before each row, so the store is new and is seeded from the locale
        // just set.
        QFile::remove(storePath());
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        Defaults defaults(storePath());
        EXPECT_EQ(defaults.objectForKey("AppleLanguages").toList(), row.languages);
        EXPECT_EQ(defaults.stringForKey("AppleLocale"), row.localeIdentifier);
    }
}

TEST_F(DefaultsTest, ValuesKeepTheirTypesAcrossProcessesAndAreNotReseeded)
{
    {
        Defaults defaults(storePath());
        defaults.setObject(QVariantList{"fr", "en"}, "AppleLanguages");
        defaults.removeObjectForKey("AppleLocale");
        defaults.setObject(QVariantList{}, "empty list");
        defaults.setObject(true, "flag");
        defaults.setObject(42, "number");
    }
    // Changing the locale before reopening shows that an existing store is read as written, not
    // seeded again from the new locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    Defaults reopened(storePath());
    EXPECT_EQ(reopened.objectForKey("AppleLanguages").toList(), (QVariantList{"fr", "en"}));
    EXPECT_FALSE(reopened.objectForKey("AppleLocale").isValid()) << "a removed setting stays removed";
    // An empty list must come back typed as a list, not as an invalid value.
    EXPECT_EQ(reopened.objectForKey("empty list").typeId(), QMetaType::QVariantList);
    EXPECT_EQ(reopened.objectForKey("flag"), QVariant(true));
    EXPECT_EQ(reopened.objectForKey("number").toInt(), 42);
    // stringForKey gives nullopt for a stored number instead of converting it to text.
    EXPECT_EQ(reopened.stringForKey("number"), std::nullopt) << "not a string";
    EXPECT_FALSE(reopened.objectForKey("missing").isValid());
}

TEST_F(DefaultsTest, UnreadableStoreCountsAsEmpty)
{
    // Broken JSON, valid JSON that is not an object, and bytes that are not valid text must each
    // open as an empty store.
    for (const QByteArray& content : {QByteArray("{ not json"), QByteArray("[1, 2]"), QByteArray("\x00\xff", 2)}) {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Defaults defaults(storePath());
        EXPECT_FALSE(defaults.objectForKey("AppleLanguages").isValid());
        // The store must still accept and return a write after reading a bad file.
        defaults.setObject("x", "written");
        EXPECT_EQ(defaults.stringForKey("written"), "x");
    }
}

TEST_F(DefaultsTest, StandardStoreFollowsTheDocumentsDirectory)
{
    Defaults::standard().setObject("first", "marker");
    // The standard store sits in the documents directory's Preferences folder. A new
    // TemporaryDocuments scope moves it to a fresh file there, so the marker written earlier is
    // not seen.
    EXPECT_EQ(Defaults::standard().filePath(), documents.filePath("Preferences/defaults.json"));
    {
        TemporaryDocuments other;
        EXPECT_EQ(Defaults::standard().stringForKey("marker"), std::nullopt);
        EXPECT_EQ(Defaults::standard().filePath(), other.filePath("Preferences/defaults.json"));
    }
}

} // namespace
