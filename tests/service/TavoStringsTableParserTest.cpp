/*
 * Tests the strings table parser, which turns table bytes into a key-to-value hash. It reads a
 * text form in UTF-8, or in UTF-16 with a byte order mark, and an XML property list form. Parsing
 * is all or nothing: any syntax or encoding error anywhere yields an empty table instead of the
 * entries read so far. Values that are not strings are dropped, and nesting depth is capped.
 */
#include "QtPrinters.h"

#include "tavo/service/TavoStringsTableParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace testing;

namespace {

using Table = std::map<QString, QString>;

Table parse(const QByteArray& bytes)
{
    const QHash<QString, QString> parsed = TavoStringsTableParser::parse(bytes);
    // Copied into an ordered map so comparisons and failure output do not depend on hash order.
    return Table(parsed.keyValueBegin(), parsed.keyValueEnd());
}

QByteArray utf16(const QString& text, bool littleEndian)
{
    // The byte order mark comes first: FF FE marks little-endian and FE FF big-endian.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        // Each UTF-16 code unit is split into two bytes, written low byte first for little-endian.
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xff);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

TEST(TavoStringsTableParser, ReadsTheStringsFileForm)
{
    struct Row {
        int line;
        QByteArray input;
        Table expected;
    };
    // Rows cover both comment styles, C-style escapes, \U with hexadecimal digits, octal escapes
    // (\101 is A), unquoted words, single quotes, a bare key, repeated keys, raw newlines in
    // quotes, a UTF-8 byte order mark and the braced form.
    const Row rows[] = {
        {__LINE__, "/* Buttons */\n\"Cancel\" = \"Abbrechen\";\n// alert\n\"Ok\" = \"OK\"; /* end */\n",
         {{"Cancel", "Abbrechen"}, {"Ok", "OK"}}},
        {__LINE__, "\"a\" = \"1\\n2\\t\\\"q\\\" \\\\ \\'\";", {{"a", "1\n2\t\"q\" \\ '"}}},
        {__LINE__, "\"u\" = \"\\U00e9\\U20AC \\101\\7\";", {{"u", QString::fromUtf8("\u00e9\u20ac A\x07")}}},
        {__LINE__, "\"a\" = \"x\\qy\";", {{"a", "xqy"}}},                 // an unknown escape stands for the character
        {__LINE__, "key_1 = value.2-x;", {{"key_1", "value.2-x"}}},         // unquoted words
        {__LINE__, "'k' = 'it\"s';", {{"k", "it\"s"}}},                     // single quotes
        {__LINE__, "\"Add\";", {{"Add", "Add"}}},                           // a key alone maps to itself
        {__LINE__, "\"a\" = \"1\"; \"a\" = \"2\";", {{"a", "2"}}},          // the later entry wins
        {__LINE__, "\"multi\" = \"line one\nline two\";", {{"multi", "line one\nline two"}}},
        {__LINE__, "\xEF\xBB\xBF\"bom\" = \"\xC3\xBC\";", {{"bom", QString::fromUtf8("\u00fc")}}},
        {__LINE__, "{ \"a\" = \"b\"; \"n\" = { \"x\" = \"y\"; }; \"l\" = ( \"1\", (\"2\"), ); \"d\" = <0fbd 12>; }",
         {{"a", "b"}}}, // braced form: values that are no strings are left out
        {__LINE__, "", {}},
        {__LINE__, "  /* only a comment */ \n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(parse(row.input), row.expected);
    }
}

TEST(TavoStringsTableParser, ReadsUTF16WithAByteOrderMark)
{
    const QString text = QString::fromUtf8("\"Cancel\" = \"\u30ad\u30e3\u30f3\u30bb\u30eb\";");
    const Table expected{{"Cancel", QString::fromUtf8("\u30ad\u30e3\u30f3\u30bb\u30eb")}};
    EXPECT_EQ(parse(utf16(text, true)), expected);
    EXPECT_EQ(parse(utf16(text, false)), expected);
}

TEST(TavoStringsTableParser, ReadsTheXMLForm)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Cancel</key><string>Annuler</string>
    <key>Call %@?</key><string>Appeler %@ ?</string>
    <key>Escaped &lt;&amp;&gt;</key><string>&#233;t&#xE9;</string>
    <key>count</key><integer>3</integer>
    <key>nested</key><dict><key>x</key><string>y</string></dict>
    <key>list</key><array><string>a</string></array>
    <key>empty</key><string/>
</dict>
</plist>
)";
    // Only string values are kept: the integer, nested dictionary and array entries are dropped,
    // an empty string element gives an empty value, and named and numeric entities are decoded.
    EXPECT_EQ(parse(xml), (Table{{"Cancel", "Annuler"},
                                 {"Call %@?", "Appeler %@ ?"},
                                 {"Escaped <&>", QString::fromUtf8("\u00e9t\u00e9")},
                                 {"empty", ""}}));
    // A bare dictionary without the surrounding plist element is accepted too.
    EXPECT_EQ(parse("<dict><key>a</key><string>b</string></dict>"), (Table{{"a", "b"}}));
}

TEST(TavoStringsTableParser, AnythingElseGivesAnEmptyTable)
{
    struct Row {
        int line;
        QByteArray input;
    };
    // Each row holds one fault: missing semicolons or quotes, bad escapes or data blocks, invalid
    // encodings, a binary property list, wrong top-level values, unbalanced XML, undefined
    // entities or an embedded NUL (length 23 keeps it). Any valid entry before the fault is
    // discarded as well.
    const Row rows[] = {
        {__LINE__, "\"a\" = \"b\""},                 // no semicolon
        {__LINE__, "\"a\" = \"b;"},                  // no closing quote
        {__LINE__, "\"a\" = \"b\"; /* never closed"},
        {__LINE__, "\"a\" = ;"},
        {__LINE__, "= \"b\";"},
        {__LINE__, "\"a\" \"b\";"},
        {__LINE__, "\"a\" = \"\\U\";"},              // \U without a digit
        {__LINE__, "( \"a\", \"b\" )"},              // a list at the top
        {__LINE__, "\"just a string\""},             // a string at the top
        {__LINE__, "{ \"a\" = \"b\"; } trailing"},
        {__LINE__, "{ \"a\" = \"b\";"},
        {__LINE__, "\"d\" = <0fb>;"},                // odd number of hexadecimal digits
        {__LINE__, "\"d\" = <0fzz>;"},
        {__LINE__, "\"bad\" = \"\xC3\x28\";"},       // not UTF-8
        {__LINE__, "\xFF\xFE\x22"},                  // UTF-16 cut in half
        {__LINE__, QByteArray("bplist00\xd1\x01\x02", 11)},
        {__LINE__, "<plist><array><string>a</string></array></plist>"},
        {__LINE__, "<plist><dict><key>a</key><string>b</string></dict><dict/></plist>"},
        {__LINE__, "<plist><dict><key>a</key></dict></plist>"},
        {__LINE__, "<plist><dict><string>b</string></dict></plist>"},
        {__LINE__, "<plist><dict><key>a</key><string>b</dict></plist>"},
        {__LINE__, "<plist><dict><key>a</key><string>b<i/></string></dict></plist>"},
        {__LINE__, "<plist><dict><key>a</key><string>&undefined;</string></dict></plist>"},
        {__LINE__, QByteArray("\"a\" = \"b\"; \0 \"c\" = \"d\";", 23)}, // a NUL between entries
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_THAT(parse(row.input), IsEmpty());
    }
}

TEST(TavoStringsTableParser, NestingIsBounded)
{
    // Builds a valid entry followed by depth nested empty lists, so depth alone decides the
    // outcome.
    const auto nested = [](int depth) {
        return "\"k\" = \"v\"; \"deep\" = " + QByteArray(depth, '(') + QByteArray(depth, ')') + ";";
    };
    // At exactly maximumDepth the list is dropped as a non-string value and the valid entry
    // survives; one level more empties the whole table.
    EXPECT_EQ(parse(nested(TavoStringsTableParser::maximumDepth)), (Table{{"k", "v"}}));
    EXPECT_THAT(parse(nested(TavoStringsTableParser::maximumDepth + 1)), IsEmpty());
    // A far deeper input is likewise rejected as a whole, giving an empty table.
    EXPECT_THAT(parse(nested(100000)), IsEmpty());
    // The XML form is bounded too: 20000 opened arrays that are never closed give an empty table.
    EXPECT_THAT(parse("<plist><dict><key>a</key>" + QByteArray(20000, 'x').replace("x", "<array>") + "</plist>"),
                IsEmpty());
}

} // namespace
