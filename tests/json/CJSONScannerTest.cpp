/*
 * Tests the JSON scanner directly, below the deserializer. Each test builds a scanner over a byte
 * array, drives one scan method, and checks the returned flag, the optional out value, the Error
 * and where the cursor ended up. All scan calls share one cursor, seen through scanLocation and
 * currentCharacter. That is why consecutive calls read consecutive values, and why a failing call
 * has to put the cursor back. Further tests cover replacing the number character set, and values
 * that must outlive the scanner and be read from another thread.
 */
#include "ReadOutcome.h"

#include "json/CJSONScanner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Optional;

// The scanner is owned by the returned unique_ptr, so in scannerFor(input)->scan(...) it lives
// only until the end of that full expression.
std::unique_ptr<CJSONScanner> scannerFor(const QByteArray& data)
{
    return CJSONScanner::scannerWithData(data);
}

// Each row's code is cast to JSONErrors::ScannerCode and compared through scannerError, so the
// integers must match that enum's values. For "  [1,{\"a\":x}]" with the object scan, the leading
// white space stays consumed and the failure rewinds to the '[' at 2, not to 0.
TEST(CJSONScanner, AFailedScanPutsTheCursorBackAtTheConstructsStart)
{
    using Scan = bool (*)(CJSONScanner&, Error*);
    // Every lambda passes nullptr for the value, so each row checks a failure that has no
    // out-argument to fill.
    const Scan object = [](CJSONScanner& s, Error* e) { return s.scanJSONObject(nullptr, e); };
    const Scan dictionary = [](CJSONScanner& s, Error* e) { return s.scanJSONDictionary(nullptr, e); };
    const Scan array = [](CJSONScanner& s, Error* e) { return s.scanJSONArray(nullptr, e); };
    const Scan string = [](CJSONScanner& s, Error* e) { return s.scanJSONStringConstant(nullptr, e); };
    const Scan number = [](CJSONScanner& s, Error* e) { return s.scanJSONNumberConstant(nullptr, e); };
    struct Row {
        int line;
        QByteArray input;
        Scan scan;
        int code;
        quint32 location;
    };
    const Row rows[] = {
        { __LINE__, "  [1,{\"a\":x}]", object, -8, 2 }, // after the white space the value skipped
        { __LINE__, "{\"a\":x}", dictionary, -5, 0 },
        { __LINE__, "x", dictionary, -1, 0 },
        { __LINE__, "x", array, -7, 0 },
        { __LINE__, "[1 2]", array, -9, 0 },
        { __LINE__, "  \"a\\x\"", string, -13, 0 }, // before its own white space
        { __LINE__, "  x", string, -11, 0 },
        { __LINE__, "  \"abc", string, -15, 0 },
        { __LINE__, " 1", number, -14, 0 }, // numbers skip no white space
        { __LINE__, "x", number, -14, 0 },
    };
    for (const Row& row : rows) {
        // A failing expectation then reports the source line of its row.
        SCOPED_TRACE(row.line);
        auto scanner = scannerFor(row.input);
        Error error;
        EXPECT_FALSE(row.scan(*scanner, &error));
        EXPECT_EQ(error, JSONErrors::scannerError(JSONErrors::ScannerCode(row.code)));
        EXPECT_EQ(scanner->scanLocation(), row.location);
    }
    // -7 never reaches a deserializer's caller; its message reads like the others.
    EXPECT_EQ(JSONErrors::message(JSONErrors::ScannerCode::ArrayNotStarted),
        QStringLiteral("Could not scan array. Array not started by a '[' character."));
}

// Both inputs start with value already holding 1. "[x]" fails inside the array, and "x" starts no
// value at all. In both cases the old 1 must be gone afterwards.
TEST(CJSONScanner, TheValueOutArgumentIsClearedOnFailureAndForNoValue)
{
    for (const QByteArray& input : { QByteArray("[x]"), QByteArray("x") }) {
        std::optional<JSONValue> value = JSONValue(1);
        scannerFor(input)->scanJSONObject(&value);
        EXPECT_FALSE(value) << input.toStdString();
    }
}

// The loop stops at the first scan that fails or yields no value. Location 28 is the 'n' of
// "nothing": the space at 27 was skipped, but nothing after it was taken.
TEST(CJSONScanner, ScansValuesOneAfterAnother)
{
    auto scanner = scannerFor(R"( {"a":1} [2] "three" 4 true nothing)");
    std::vector<std::string> values;
    std::optional<JSONValue> value;
    while (scanner->scanJSONObject(&value) && value)
        values.push_back(CJSONSerializer().serializeObject(*value).toStdString());
    EXPECT_THAT(values, testing::ElementsAre(R"({"a":1})", "[2]", "\"three\"", "4", "true"));
    EXPECT_EQ(scanner->currentCharacter(), u'n'); // "nothing" names no value: the cursor stays
    EXPECT_EQ(scanner->scanLocation(), 28u);
}

TEST(CJSONScanner, ScansStringAndNumberConstants)
{
    auto scanner = scannerFor(R"(  "caf\u00e9"-12.5e1x)");
    std::optional<QString> text;
    ASSERT_TRUE(scanner->scanJSONStringConstant(&text));
    EXPECT_THAT(text, Optional(QStringLiteral("caf\u00e9")));
    std::optional<double> number;
    ASSERT_TRUE(scanner->scanJSONNumberConstant(&number));
    EXPECT_THAT(number, Optional(-125.0));
    EXPECT_EQ(scanner->currentCharacter(), u'x');
}

TEST(CJSONScanner, ScansRunsUpToAQuoteOrBackslash)
{
    // The first run takes "ab" and the two-byte é, then stops at the backslash. A second call on
    // the backslash fails. Moving on by 2 passes the backslash and the escaped quote, landing on
    // the invalid pair.
    auto scanner = scannerFor("ab\xC3\xA9\\\"\xC3\x28\"");
    std::optional<QString> run;
    ASSERT_TRUE(scanner->scanNotQuoteCharactersIntoString(&run));
    EXPECT_THAT(run, Optional(QStringLiteral("ab\u00e9")));
    EXPECT_EQ(scanner->currentCharacter(), u'\\');
    EXPECT_FALSE(scanner->scanNotQuoteCharactersIntoString(&run));
    scanner->setScanLocation(scanner->scanLocation() + 2);
    ASSERT_TRUE(scanner->scanNotQuoteCharactersIntoString(&run)); // invalid UTF-8: taken, no text
    EXPECT_EQ(run, std::nullopt);
    EXPECT_EQ(scanner->currentCharacter(), u'"');
}

TEST(CJSONScanner, AChangedNumberCharacterSetChangesWhatARunIs)
{
    // The run "1e+5" is now taken whole up to the comma, yet the element comes out as 1. The text
    // after the readable prefix is dropped, not rejected.
    auto scanner = scannerFor("[1e+5,2]");
    scanner->setDoubleCharacters(CharacterSet(u"0123456789eE-.+"));
    std::optional<JSONValue> value;
    ASSERT_TRUE(scanner->scanJSONArray(&value));
    // The run now holds the plus sign; the number's grammar still does not.
    EXPECT_EQ(CJSONSerializer().serializeObject(*value), QStringLiteral("[1,2]"));
}

TEST(CJSONScanner, ValuesOutliveTheScannerAndCrossThreads)
{
    // The scanner is destroyed at the end of the inner block, and value is reset before the check.
    // fromThread must therefore stay valid with neither the scanner nor the dictionary alive.
    std::optional<JSONValue> value;
    {
        auto scanner = scannerFor(R"({"k":["a","b"]})");
        ASSERT_TRUE(scanner->scanJSONDictionary(&value));
    }
    JSONValue fromThread;
    std::thread reader([&] { fromThread = value->value(u"k")->at(1); });
    reader.join();
    value.reset();
    EXPECT_EQ(fromThread.toString(), QStringLiteral("b"));
}

} // namespace
