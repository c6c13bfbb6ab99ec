/*
 * Unit tests for CDataScanner, a cursor over a byte array that scans single characters, literals,
 * runs from or up to a character set, strings, numbers and white space. Each test builds a scanner
 * with scannerFor, then checks each scan's result and the scanLocation it leaves. A failed scan
 * leaves the cursor where it was, so the next scan starts from the same byte. At the end of the
 * data currentCharacter and scanCharacter give 0.
 */
#include "json/CDataScanner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Optional;

// Returns the scanner the factory builds; the test owns it through the unique_ptr.
std::unique_ptr<CDataScanner> scannerFor(const QByteArray& data)
{
    return CDataScanner::scannerWithData(data);
}

// Only lowercase ASCII letters, so in "abc123" the digits end a run of letters.
const CharacterSet letters = CharacterSet::fromLatin1("abcdefghijklmnopqrstuvwxyz");

TEST(CDataScanner, EmptyDataIsAtItsEndAndEveryScanFails)
{
    // Both the null and the empty array are checked, because a QByteArray can be either.
    for (const QByteArray& data : { QByteArray(), QByteArray("") }) {
        auto scanner = scannerFor(data);
        EXPECT_TRUE(scanner->isAtEnd());
        EXPECT_EQ(scanner->currentCharacter(), 0);
        EXPECT_EQ(scanner->scanCharacter(), 0);
        EXPECT_FALSE(scanner->scanCharacter(u'a'));
        EXPECT_FALSE(scanner->scanUTF8String("a"));
        EXPECT_FALSE(scanner->scanCharactersFromSet(letters));
        EXPECT_FALSE(scanner->scanUpToCharactersFromSet(letters));
        EXPECT_FALSE(scanner->scanNumber());
        // An empty remainder is an empty QString, not nullopt; nullopt is kept for bytes that are
        // not valid UTF-8.
        EXPECT_THAT(scanner->remainingString(), Optional(QString()));
        EXPECT_EQ(scanner->scanLocation(), 0u);
    }
}

TEST(CDataScanner, TakesSingleCharactersAndLiterals)
{
    // Seven bytes in all, which is why the cursor ends at 7 once every scan has run.
    auto scanner = scannerFor("a\xE9true!");
    EXPECT_FALSE(scanner->scanCharacter(u'b'));
    EXPECT_TRUE(scanner->scanCharacter(u'a'));
    EXPECT_FALSE(scanner->scanCharacter(u'\u01E9')); // compared as bytes: 0xE9 is not U+01E9
    EXPECT_EQ(scanner->scanCharacter(), 0xE9);
    std::optional<QString> text;
    // The failed literal leaves text unset and the cursor unmoved, so "true" still matches at the
    // same byte.
    EXPECT_FALSE(scanner->scanUTF8String("truth", &text));
    EXPECT_FALSE(text);
    EXPECT_TRUE(scanner->scanUTF8String("true", &text));
    EXPECT_THAT(text, Optional(QStringLiteral("true")));
    EXPECT_FALSE(scanner->scanString(QStringLiteral("!?")));
    EXPECT_TRUE(scanner->scanString(QStringLiteral("!"), &text));
    EXPECT_THAT(text, Optional(QStringLiteral("!")));
    EXPECT_TRUE(scanner->isAtEnd());
    EXPECT_EQ(scanner->scanCharacter(), 0);
    EXPECT_EQ(scanner->scanLocation(), 7u);
}

TEST(CDataScanner, TakesRunsFromAndUpToCharacterSets)
{
    auto scanner = scannerFor("abc123");
    std::optional<QString> run;
    // This fails because the cursor already sits on a letter, which would make the run empty.
    EXPECT_FALSE(scanner->scanUpToCharactersFromSet(letters, &run)); // empty run
    EXPECT_TRUE(scanner->scanCharactersFromSet(letters, &run));
    EXPECT_THAT(run, Optional(QStringLiteral("abc")));
    EXPECT_FALSE(scanner->scanCharactersFromSet(letters, &run));
    EXPECT_TRUE(scanner->scanUpToCharactersFromSet(letters, &run)); // running into the end is fine
    EXPECT_THAT(run, Optional(QStringLiteral("123")));
    EXPECT_TRUE(scanner->isAtEnd());

    // A run that is not valid UTF-8 is taken, without text.
    auto invalid = scannerFor("\xC3\x28!");
    // The "old" text shows that the scan clears run to nullopt, rather than leaving the earlier
    // text in place.
    run = QStringLiteral("old");
    EXPECT_TRUE(invalid->scanUpToCharactersFromSet(CharacterSet::fromLatin1("!"), &run));
    EXPECT_EQ(run, std::nullopt);
    // The run is the two bytes before '!', so the cursor stops at 2.
    EXPECT_EQ(invalid->scanLocation(), 2u);
}

TEST(CDataScanner, ScansUpToAStringButNotPastAZeroByte)
{
    std::optional<QString> run;
    auto scanner = scannerFor("abcabd");
    EXPECT_FALSE(scanner->scanUpToString(QStringLiteral("x"), &run));
    EXPECT_EQ(scanner->scanLocation(), 0u);
    EXPECT_TRUE(scanner->scanUpToString(QStringLiteral("abd"), &run));
    EXPECT_THAT(run, Optional(QStringLiteral("abc")));
    EXPECT_EQ(scanner->scanLocation(), 3u); // the match is not taken
    EXPECT_TRUE(scanner->scanUpToString(QStringLiteral("ab"), &run));
    EXPECT_THAT(run, Optional(QString())); // a match at the cursor gives an empty run
    EXPECT_TRUE(scanner->scanUpToString(QString(), &run)); // so does an empty string

    // The three bytes include a zero byte, so the length is passed explicitly.
    auto zero = scannerFor(QByteArray("a\0b", 3));
    // The search for "b" fails because it stops at the zero byte and does not look past it.
    EXPECT_FALSE(zero->scanUpToString(QStringLiteral("b")));
    EXPECT_TRUE(zero->scanUpToString(QStringLiteral("a")));
}

TEST(CDataScanner, ScansNumberRunsAsDoubles)
{
    struct Row {
        int line;
        QByteArray input;
        std::optional<double> value;
        quint32 end;
    };
    // Each row holds its source line, its input, the value expected (nullopt when the scan must
    // fail) and the cursor after the scan. For "1e+5", '+' is not a number character, so the run
    // is "1e", which reads as 1 and ends at 2. For "1.5.2" the whole five-byte run is taken, but
    // it reads as 1.5.
    const Row rows[] = {
        { __LINE__, "0012", 12, 4 },
        { __LINE__, "-.5", -0.5, 3 },
        { __LINE__, "1e3,", 1000, 3 }, // the comma stays under the cursor
        { __LINE__, "1.5.2", 1.5, 5 },
        { __LINE__, "1-2", 1, 3 },
        { __LINE__, "-", 0, 1 },
        { __LINE__, "e5", 0, 2 },
        { __LINE__, "1e+5", 1, 2 }, // no plus sign in the set
        { __LINE__, "1e400", std::numeric_limits<double>::infinity(), 5 },
        { __LINE__, "-1e400", -std::numeric_limits<double>::infinity(), 6 },
        { __LINE__, "1e-400", 0, 6 },
        { __LINE__, "abc", std::nullopt, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        auto scanner = scannerFor(row.input);
        // -99 appears in no row, so a scan that succeeds without writing the value cannot pass.
        double value = -99;
        EXPECT_EQ(scanner->scanNumber(&value), row.value.has_value());
        if (row.value) {
            EXPECT_EQ(value, *row.value);
        }
        EXPECT_EQ(scanner->scanLocation(), row.end);
    }
}

TEST(CDataScanner, SkipsTheCLocalesWhiteSpaceOnly)
{
    // The six white-space bytes of the C locale are all skipped, so the cursor lands on 'X'.
    auto scanner = scannerFor(" \t\n\v\f\rX");
    scanner->skipWhitespace();
    EXPECT_EQ(scanner->currentCharacter(), u'X');
    // Byte 0xA0 is not white space here, so the cursor stays at 0.
    auto nonBreaking = scannerFor("\xA0X");
    nonBreaking->skipWhitespace();
    EXPECT_EQ(nonBreaking->scanLocation(), 0u);
}

TEST(CDataScanner, ReturnsToASavedLocation)
{
    auto scanner = scannerFor("abc");
    scanner->scanCharacter();
    const quint32 saved = scanner->scanLocation();
    const char16_t shown = scanner->currentCharacter();
    scanner->scanCharactersFromSet(letters);
    // Restoring a saved location also restores currentCharacter and the remainder, "bc".
    scanner->setScanLocation(saved);
    EXPECT_EQ(scanner->currentCharacter(), shown);
    EXPECT_THAT(scanner->remainingString(), Optional(QStringLiteral("bc")));
}

TEST(CDataScanner, RemainingStringNeedsValidUtf8)
{
    auto scanner = scannerFor("a\xC3\x28");
    // From location 0 the remainder contains bytes that do not decode, so the result is nullopt.
    EXPECT_EQ(scanner->remainingString(), std::nullopt);
    scanner->setScanLocation(2);
    EXPECT_THAT(scanner->remainingString(), Optional(QStringLiteral("(")));
}

TEST(CDataScanner, SettingTheSameDataKeepsTheCursor)
{
    const QByteArray data("abc");
    auto scanner = scannerFor(data);
    scanner->scanCharacter();
    // Giving the scanner the same bytes again keeps the cursor at 1, while different bytes send it
    // back to 0.
    scanner->setData(data);
    EXPECT_EQ(scanner->scanLocation(), 1u);
    scanner->setData(QByteArray("xyz"));
    EXPECT_EQ(scanner->scanLocation(), 0u);
    EXPECT_EQ(scanner->currentCharacter(), u'x');
}

} // namespace
