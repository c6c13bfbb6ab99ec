/*
 * Tests for CJSONDeserializer, mostly through readValue and readDictionary, whose results are
 * compared as text: the JSON read back, "nothing" when the input names no value, or "error"
 * followed by the code. Most tests are tables of ReadCase rows run by expectAll, and each row
 * carries its own __LINE__ so that a failure names the row. The rows pin down the reader's
 * leniencies (trailing bytes and commas, keys left without a value, duplicate keys) and how it
 * reads numbers, escapes, UTF-8, UTF-16 and UTF-32. They also cover its error codes and messages,
 * and the limit of 256 nested containers.
 */
#include "ReadOutcome.h"

#include "json/CJSONDeserializer.h"
#include "json/CJSONScanner.h"
#include "json/JSONErrors.h"

#include <QStringEncoder>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Chooses the entry point a row goes through: deserialize for Value, deserializeAsDictionary for
// Dictionary.
enum class Entry { Value, Dictionary };

// One table row: its source line, the entry point, the input bytes and the text the read must
// produce.
struct ReadCase {
    int line;
    Entry entry;
    QByteArray input;
    std::string expected;
};

std::string read(const ReadCase& row)
{
    return row.entry == Entry::Value ? readValue(row.input) : readDictionary(row.input);
}

// The trace shows both the row's line and its input, so a failing row can be found in a long
// table.
void expectAll(std::initializer_list<ReadCase> rows)
{
    for (const ReadCase& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.input.toStdString());
        EXPECT_EQ(read(row), row.expected);
    }
}

// Single-letter aliases keep each row on one line.
constexpr Entry V = Entry::Value;
constexpr Entry D = Entry::Dictionary;

TEST(CJSONDeserializer, ReadsValuesAndTheirLeniencies)
{
    // Dictionary reads demand '{' at byte 0, while value reads skip white space first; that is why
    // " {}" fails with -1 but " [1]" reads.
    expectAll({
        { __LINE__, D, R"({"a":1,"b":[true,null,"x"]})", R"({"a":1,"b":[true,null,"x"]})" },
        { __LINE__, D, R"({"a":1} and then some)", R"({"a":1})" }, // trailing bytes are ignored
        { __LINE__, D, " {}", "error -1" }, // the dictionary must start at the first byte
        { __LINE__, V, " [1]", "[1]" }, // any value after white space
        { __LINE__, V, "xyz", "nothing" }, // names no value: no error either
        { __LINE__, V, "\v\f\r\n\t [1]", "[1]" }, // the C library's white space
        { __LINE__, V, "\xA0[1]", "nothing" }, // a non-breaking space is not white space
        { __LINE__, V, "[ 1 , 2 ]", "[1,2]" },
        { __LINE__, D, "{ \"a\" : 1 , \"b\" : 2 }", R"({"a":1,"b":2})" },
        { __LINE__, V, "[]", "[]" },
        { __LINE__, V, "[ ]", "[]" },
        { __LINE__, D, "{ }", "{}" },
        { __LINE__, V, "\"\"", "\"\"" },
        // trailing commas
        { __LINE__, V, "[1,2,]", "[1,2]" },
        { __LINE__, V, "[1,2 , ]", "[1,2]" },
        { __LINE__, D, R"({"a":1,})", R"({"a":1})" },
        { __LINE__, D, R"({"a":1 , })", R"({"a":1})" },
        // a value that names nothing removes its key
        { __LINE__, D, R"({"a":})", "{}" },
        { __LINE__, D, R"({"a":1,"b":,})", R"({"a":1})" },
        { __LINE__, D, R"({"a":,"b":1})", R"({"b":1})" },
        { __LINE__, D, R"({"a":1,"a":nul})", "error -5" }, // removes a, then "n" is no delimiter
        // duplicate keys: the later value, in the first key's place
        { __LINE__, D, R"({"a":1,"a":2})", R"({"a":2})" },
        { __LINE__, D, R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})" },
        { __LINE__, D, R"({"a":1,"b":2,"a":,"a":3})", R"({"b":2,"a":3})" }, // removed, then added anew
        // literals
        { __LINE__, V, "true", "true" },
        { __LINE__, V, "false", "false" },
        { __LINE__, V, "null", "null" },
        { __LINE__, V, "nullified", "null" }, // the rest is trailing bytes
        { __LINE__, V, "tru", "nothing" },
        { __LINE__, V, "True", "nothing" },
        { __LINE__, V, "[truex]", "error -9" },
        // values that cannot start a value
        { __LINE__, V, ".5", "nothing" },
        { __LINE__, V, "+1", "nothing" },
        { __LINE__, V, "}", "nothing" },
    });
}

TEST(CJSONDeserializer, ReadsNumberRunsByTheirLongestDecimalPrefix)
{
    // A run of number characters is taken whole, and only its longest decimal prefix is read.
    // "1.5.2" gives 1.5, and a lone "-" reads as 0.
    expectAll({
        { __LINE__, V, "12", "12" },
        { __LINE__, V, "0012", "12" }, // leading zeros
        { __LINE__, V, "-.5", "-0.5" },
        { __LINE__, V, "5.", "5" },
        { __LINE__, V, "1.5.2", "1.5" }, // the whole run is taken, its prefix read
        { __LINE__, V, "[1.5.2]", "[1.5]" },
        { __LINE__, V, "[1-2]", "[1]" },
        { __LINE__, V, "-", "0" }, // a lone minus sign
        { __LINE__, V, "[-,-.]", "[0,0]" },
        { __LINE__, V, "1e3,", "1000" },
        { __LINE__, V, "1E3", "1000" },
        { __LINE__, V, "2.5e-3", "0.0025" },
        { __LINE__, V, "1e", "1" }, // an exponent without digits is not part of the number
        { __LINE__, V, "1e-", "1" },
        { __LINE__, V, "[1e+5]", "error -9" }, // "+" is no number character
        { __LINE__, V, "1e400", "1e999" }, // beyond the range: infinity
        { __LINE__, V, "-1e400", "-1e999" },
        { __LINE__, V, "1e-400", "0" }, // underflow
        { __LINE__, V, "0.1", "0.1" },
        { __LINE__, V, "123456789012345678", "123456789012345680" },
        { __LINE__, V, "9007199254740993", "9007199254740992" }, // rounds to the nearest double
        { __LINE__, V, "0.30000000000000004", "0.30000000000000004" },
        { __LINE__, V, "17976931348623157e292", "1.7976931348623157e308" },
        { __LINE__, V, "-0", "-0" },
    });
}

TEST(CJSONDeserializer, NumbersAreDoublesAndIntegralTextIsNoException)
{
    // Integral text such as 12 still gives a Number whose value is a double, and 1e-310 keeps its
    // nonzero value.
    const std::optional<JSONValue> value = CJSONDeserializer().deserializeAsDictionary(R"({"a":12,"b":1e-310})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->value(u"a")->kind(), JSONValue::Kind::Number);
    EXPECT_EQ(value->value(u"a")->toDouble(), 12.0);
    EXPECT_EQ(value->value(u"b")->toDouble(), 1e-310); // a subnormal stays
}

TEST(CJSONDeserializer, ReadsEscapesIntoUtf16CodeUnits)
{
    struct Row {
        int line;
        QByteArray input;
        std::u16string expected;
    };
    // Results are compared as UTF-16 code units, so each surrogate and zero unit is checked on its
    // own.
    const Row rows[] = {
        { __LINE__, R"("\"\\\/\b\f\n\r\t")", u"\"\\/\b\f\n\r\t" },
        { __LINE__, R"("\u00e9\n")", u"\u00e9\n" },
        { __LINE__, R"("\u00E9")", u"\u00e9" }, // either case
        { __LINE__, R"("\ud83d\ude00")", u"\U0001F600" }, // a pair of escapes is one character
        { __LINE__, R"("\ud83d")", std::u16string(1, char16_t(0xD83D)) }, // a lone surrogate survives
        { __LINE__, R"("x\ude00\ud83dy")", std::u16string { u'x', char16_t(0xDE00), char16_t(0xD83D), u'y' } },
        { __LINE__, R"("a\u0000b")", std::u16string { u'a', 0, u'b' } }, // so does a zero unit
        { __LINE__, "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", u"caf\u00e9 \U0001F600" },
        { __LINE__, "\"\x01\x1f\t raw\"", u"\x01\x1f\t raw" }, // control characters pass unescaped
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const std::optional<JSONValue> value = CJSONDeserializer().deserialize(row.input);
        ASSERT_TRUE(value && value->isString());
        EXPECT_EQ(value->toString().toStdU16String(), row.expected);
    }
}

TEST(CJSONDeserializer, EveryEscapeLetterIsKnownOrFails)
{
    // The escape letters that must succeed; every other byte value has to give error -13.
    const std::string known = "\"\\/bfnrtu";
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        QByteArray input = "\"\\";
        input += char(byte);
        // 'u' gets four hex digits so that its escape is complete, and the row then checks only
        // the letter.
        input += byte == 'u' ? "0041\"" : "\"";
        // The zero byte is counted as unknown on its own, apart from the search in known.
        const bool isKnown = byte != 0 && known.find(char(byte)) != std::string::npos;
        // A read succeeds when its text does not begin with "error"; the read text is printed if
        // the check fails.
        EXPECT_EQ(readValue(input).rfind("error", 0) != 0, isKnown) << readValue(input);
        if (!isKnown) {
            EXPECT_EQ(readValue(input), "error -13");
        }
    }
}

// Each row fails in one construct; the message is the code's fixed text.
TEST(CJSONDeserializer, ReportsEachFailureWithItsCodeAndMessage)
{
    struct Row {
        int line;
        Entry entry;
        QByteArray input;
        int code;
        const char* message;
    };
    // Each input breaks exactly one construct, so the expected code is the one that construct
    // reports: "{a:1}" fails on the key with -2.
    const Row rows[] = {
        { __LINE__, D, "[]", -1, "Could not scan dictionary. Dictionary that does not start with '{' character." },
        { __LINE__, D, "{a:1}", -2, "Could not scan dictionary. Failed to scan a key." },
        { __LINE__, D, "{'a':1}", -2, "Could not scan dictionary. Failed to scan a key." },
        { __LINE__, D, R"({"a" 1})", -3, "Could not scan dictionary. Key was not terminated with a ':' character." },
        { __LINE__, D, R"({"a":"\x"})", -4, "Could not scan dictionary. Failed to scan a value." },
        { __LINE__, D, R"({"a":1 "b":2})", -5,
            "Could not scan dictionary. Key value pairs not delimited with a ',' character." },
        { __LINE__, V, "[1,x]", -8, "Could not scan array. Could not scan a value." },
        { __LINE__, V, "[1 2]", -9, "Could not scan array. Array not terminated by a ']' character." },
        { __LINE__, V, "'a'", -11, "Could not scan string constant. String not started by a '\"' character." },
        { __LINE__, V, R"("\u00g0")", -12, "Could not scan string constant. Unicode character could not be decoded." },
        { __LINE__, V, "\"\xC3\x28\"", -12, "Could not scan string constant. Unicode character could not be decoded." },
        { __LINE__, V, R"("\x")", -13, "Could not scan string constant. Unknown escape code." },
        { __LINE__, V, "\"abc", -15, "Could not scan string constant. String not terminated by a '\"' character." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Error error;
        const std::optional<JSONValue> value = row.entry == D
            ? CJSONDeserializer().deserializeAsDictionary(row.input, &error)
            : CJSONDeserializer().deserialize(row.input, &error);
        EXPECT_FALSE(value);
        // Domain, code and message are all compared through Error's equality.
        EXPECT_EQ(error, Error(JSONErrors::scannerDomain, row.code, QString::fromUtf8(row.message)));
    }
}

TEST(CJSONDeserializer, NoDataIsTheDeserializersOwnError)
{
    // The null array and the empty array must give the same error.
    for (const QByteArray& data : { QByteArray(), QByteArray("") }) {
        Error valueError;
        Error dictionaryError;
        EXPECT_FALSE(CJSONDeserializer().deserialize(data, &valueError));
        EXPECT_FALSE(CJSONDeserializer().deserializeAsDictionary(data, &dictionaryError));
        for (const Error& error : { valueError, dictionaryError }) {
            // An input with no data gets the deserializer's own domain with code -1 and no
            // message, not a scanner error.
            EXPECT_EQ(error.domain(), QStringLiteral("CJSONDeserializerErrorDomain"));
            EXPECT_EQ(error.code(), -1);
            EXPECT_FALSE(error.message());
        }
    }
    // The error argument is optional.
    EXPECT_FALSE(CJSONDeserializer().deserialize(QByteArray()));
}

TEST(CJSONDeserializer, InnerFailuresReachTheCallerAsTheOutermostContainersError)
{
    // A failure deep inside reaches the caller as the outermost container's code. For [{"a":"\x"}]
    // the inner dictionary fails, yet the caller sees -8, the array's code.
    expectAll({
        { __LINE__, D, R"({"a":{"b":"\x"}})", "error -4" },
        { __LINE__, D, R"({"a":[1,{"b":x}]})", "error -4" },
        { __LINE__, V, R"([{"a":"\x"}])", "error -8" },
        { __LINE__, V, R"([[1 2]])", "error -8" },
        { __LINE__, V, R"({"a":[1 2]})", "error -4" },
        { __LINE__, V, R"({"a":{} "b":1})", "error -5" }, // the outer dictionary's own fault
    });
}

// Where leniency would lose data the reader fails; the reasons are in
// CJSONScanner.h.
TEST(CJSONDeserializer, ElementsWithoutValueAndUnterminatedTextFail)
{
    expectAll({
        // an array element that names no value fails the array
        { __LINE__, V, "[", "error -8" },
        { __LINE__, V, "[1,", "error -8" },
        { __LINE__, V, "[,1]", "error -8" },
        { __LINE__, V, "[1,,2]", "error -8" },
        { __LINE__, V, "[x]", "error -8" },
        { __LINE__, V, "[nul]", "error -8" },
        { __LINE__, V, "[1", "error -9" },
        // unterminated text
        { __LINE__, V, "\"abc", "error -15" },
        { __LINE__, V, "\"abc\\", "error -13" }, // the escape reads the end as byte 0
        { __LINE__, V, "\"\\u12", "error -12" },
        { __LINE__, V, "[\"abc", "error -8" },
        { __LINE__, D, "{", "error -2" },
        { __LINE__, D, "{\"a", "error -2" },
        { __LINE__, D, "{\"a\"", "error -3" },
        { __LINE__, D, "{\"a\":", "error -5" }, // the missing value removes the key first
        { __LINE__, D, "{\"a\":1", "error -5" },
    });
}

TEST(CJSONDeserializer, StringsMustBeValidUtf8)
{
    struct Row {
        int line;
        QByteArray bytes;
        bool valid;
    };
    const Row rows[] = {
        { __LINE__, "\xE2\x82\xAC", true }, // €
        { __LINE__, "\xF0\x9F\x98\x80", true }, // an emoji
        { __LINE__, "\xF4\x8F\xBF\xBF", true }, // U+10FFFF
        { __LINE__, "\xC3\x28", false }, // a lead byte without continuation
        { __LINE__, "\x80", false }, // a lone continuation byte
        { __LINE__, "\xC0\xAF", false }, // overlong
        { __LINE__, "\xE0\x80\xAF", false }, // overlong
        { __LINE__, "\xED\xA0\x80", false }, // an encoded surrogate
        { __LINE__, "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { __LINE__, "\xE2\x82", false }, // cut short by the closing quote
        { __LINE__, "\xFF", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Each byte sequence is tried in four places: a plain string value, after an escape, as a
        // dictionary value (-4) and inside a dictionary key (-2).
        const QByteArray string = "\"plain ascii text, then " + row.bytes + "\"";
        EXPECT_EQ(readValue(string) != "error -12", row.valid);
        EXPECT_EQ(readValue("\"a\\n" + row.bytes + "\"") != "error -12", row.valid); // after an escape
        EXPECT_EQ(readDictionary("{\"k\":" + string + "}") != "error -4", row.valid);
        EXPECT_EQ(readDictionary("{" + string + ":1}") != "error -2", row.valid);
    }
}

QByteArray encode(const QString& text, QStringConverter::Encoding encoding)
{
    // Encodes the text into the chosen wide encoding; the test uses it to build its wide inputs.
    return QStringEncoder(encoding)(text);
}

TEST(CJSONDeserializer, DetectsUtf16AndUtf32ByTheirZeroBytes)
{
    // The text holds a non-ASCII character and one beyond U+FFFF, so wide decoding must also pair
    // surrogates. The UTF-8 read supplies the result every encoding must match.
    const QString text = QStringLiteral("{\"a\":[1,\"\u00e9\U0001F600\"]}");
    const std::string expected = readDictionary(text.toUtf8());
    ASSERT_EQ(expected, "{\"a\":[1,\"\u00e9\U0001F600\"]}");
    for (const auto encoding : { QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE,
             QStringConverter::Utf32BE }) {
        SCOPED_TRACE(int(encoding));
        EXPECT_EQ(readDictionary(encode(text, encoding)), expected);
        // A leading space in a wide encoding is skipped just as in UTF-8.
        EXPECT_EQ(readValue(encode(QStringLiteral(" [true]"), encoding)), "[true]");
    }
}

TEST(CJSONDeserializer, UndecodableWideDataHoldsNothing)
{
    const QByteArray oddLength = QByteArray("{\0\"\0a\0", 7);
    const QByteArray loneSurrogate = QByteArray("[\0\"\0\x00\xD8\"\0]\0", 10);
    const QByteArray beyondUnicode = QByteArray("[\0\0\0\x00\x00\x11\x00]\0\0\0", 12);
    // Each input has zero bytes but cannot be decoded in a wide encoding. As a value it names
    // nothing, and as a dictionary it gives -1.
    for (const QByteArray& data : { oddLength, loneSurrogate, beyondUnicode }) {
        EXPECT_EQ(readValue(data), "nothing");
        EXPECT_EQ(readDictionary(data), "error -1");
    }
    // A byte-order mark is neither recognised nor skipped.
    EXPECT_EQ(readDictionary("\xEF\xBB\xBF{}"), "error -1");
    EXPECT_EQ(readValue("\xFF\xFE[\0]\0"), "nothing");
}

// Wraps inner in depth openings and closings: nested(2, "[", "]") is "[[1]]".
QByteArray nested(int depth, const QByteArray& open, const QByteArray& close, const QByteArray& inner = "1")
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

TEST(CJSONDeserializer, NestingIsLimitedTo256Containers)
{
    // Asserting the constant keeps the rows below in step with the limit they test.
    ASSERT_EQ(CJSONScanner::maximumNestingDepth, 256);
    expectAll({
        { __LINE__, V, nested(256, "[", "]"), nested(256, "[", "]").toStdString() },
        { __LINE__, V, nested(257, "[", "]"), "error -8" },
        { __LINE__, D, nested(256, "{\"a\":", "}"), nested(256, "{\"a\":", "}").toStdString() },
        { __LINE__, D, nested(257, "{\"a\":", "}"), "error -4" },
        { __LINE__, D, "{\"a\":" + nested(255, "[", "]") + "}", ("{\"a\":" + nested(255, "[", "]") + "}").toStdString() },
        { __LINE__, D, "{\"a\":" + nested(256, "[", "]") + "}", "error -4" },
        { __LINE__, V, nested(257, "[", "]", "\"\\x\""), "error -8" },
        // A hostile reply fails cleanly instead of exhausting the stack.
        { __LINE__, V, QByteArray(1'000'000, '['), "error -8" },
        { __LINE__, D, QByteArray("{\"a\":").repeated(1'000'000), "error -4" },
    });
}

TEST(CJSONDeserializer, LargeObjectsKeepOrderAndDuplicateRules)
{
    // Past the linear duplicate scan: an object of many keys, each set twice
    // and some removed and set again.
    QByteArray input = "{";
    for (int i = 0; i < 200; ++i)
        input += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    for (int i = 0; i < 200; i += 2)
        input += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(-i) + ",";
    for (int i = 0; i < 200; i += 50)
        input += "\"k" + QByteArray::number(i) + "\":,\"k" + QByteArray::number(i) + "\":\"again\",";
    input += "}";
    const std::optional<JSONValue> value = CJSONDeserializer().deserializeAsDictionary(input);
    ASSERT_TRUE(value);
    // Removals and re-adds cancel out, so there are still 200 keys. The four moved keys fill
    // positions 196 to 199, k1 comes first, k0 sits at 196, k2 holds -2 and k3 keeps 3.
    ASSERT_EQ(value->size(), 200);
    EXPECT_EQ(value->keyAt(0), QStringLiteral("k1")); // k0 was removed and added anew at the end
    EXPECT_EQ(value->keyAt(196), QStringLiteral("k0"));
    EXPECT_EQ(value->value(u"k0")->toString(), QStringLiteral("again"));
    EXPECT_EQ(value->value(u"k2")->toDouble(), -2);
    EXPECT_EQ(value->value(u"k3")->toDouble(), 3);
    EXPECT_EQ(value->value(u"k199")->toDouble(), 199);
}

} // namespace
