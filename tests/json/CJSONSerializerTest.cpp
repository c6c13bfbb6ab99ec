/*
 * Checks the text that CJSONSerializer writes: string escaping, number forms, compact containers
 * in stored order, Qt variant types, and the Exception it raises for what it cannot write. write
 * goes through the shared serializer() instance, while the other calls build a fresh
 * CJSONSerializer, and some tests compare the two. Several tests parse the output again with
 * CJSONDeserializer. This ties writer and reader together: any written text must read back as an
 * equal JSONValue.
 */
#include "ReadOutcome.h"

#include "json/CJSONSerializer.h"

#include "platform/base/Exception.h"

#include <QDateTime>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QString write(const JSONValue& value)
{
    return CJSONSerializer::serializer().serializeObject(value);
}

TEST(CJSONSerializer, EscapesOnlyTheEightCharactersAndWhatWouldBreakTheText)
{
    struct Row {
        int line;
        std::u16string text;
        QString written;
    };
    const Row rows[] = {
        { __LINE__, u"a\"\\/", QStringLiteral(R"("a\"\\\/")") },
        { __LINE__, u"\n\r\t\b\f", QStringLiteral(R"("\n\r\t\b\f")") },
        { __LINE__, u"\x01\x1f\x7f", QStringLiteral("\"\x01\x1f\x7f\"") }, // other controls go out as they are
        // A raw zero would end C strings and make the text look like UTF-32.
        { __LINE__, std::u16string(3, 0), QStringLiteral(R"("\u0000\u0000\u0000")") },
        { __LINE__, u"caf\u00e9 \U0001F600", QStringLiteral("\"caf\u00e9 \U0001F600\"") }, // no hex escapes
        { __LINE__, u"\\n", QStringLiteral(R"("\\n")") }, // the backslash is not doubled twice
        // A lone surrogate has no UTF-8 form: it is escaped so the text stays encodable.
        { __LINE__, std::u16string { u'x', char16_t(0xD83D), u'y' }, QStringLiteral(R"("x\ud83dy")") },
        { __LINE__, std::u16string { char16_t(0xDE00), char16_t(0xD83D) }, QStringLiteral(R"("\ude00\ud83d")") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const QString text = QString::fromStdU16String(row.text);
        EXPECT_EQ(CJSONSerializer().serializeString(text), row.written);
        EXPECT_EQ(write(JSONValue(text)), row.written); // the stored form writes the same
    }
}

// Integers up to 9007199254740992 are written in full, even where an exponent would be shorter
// (1e6 gives "1000000"). From 1e16 up, an exponent without a plus sign is used. Infinity becomes
// "1e999", which overflows back to infinity when read.
TEST(CJSONSerializer, WritesNumbersInTheirShortestForm)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Row {
        int line;
        double number;
        const char* written;
    };
    const Row rows[] = {
        { __LINE__, 3, "3" },
        { __LINE__, -7, "-7" },
        { __LINE__, 1000, "1000" },
        { __LINE__, 1e6, "1000000" },
        { __LINE__, 9007199254740992, "9007199254740992" },
        { __LINE__, 1e16, "1e16" },
        { __LINE__, 1e21, "1e21" }, // no plus sign: readers that stop at "+" read it back
        { __LINE__, 2.5, "2.5" },
        { __LINE__, 0.1, "0.1" },
        { __LINE__, 1.0 / 3, "0.3333333333333333" },
        { __LINE__, 1.5e-7, "1.5e-7" },
        { __LINE__, -0.0, "-0" },
        { __LINE__, 5e-324, "5e-324" },
        { __LINE__, 1.7976931348623157e308, "1.7976931348623157e308" },
        { __LINE__, infinity, "1e999" }, // reads back as infinity
        { __LINE__, -infinity, "-1e999" },
        { __LINE__, std::nan(""), "null" }, // JSON has no text for NaN
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(write(row.number), QString::fromLatin1(row.written));
        const std::optional<JSONValue> back = CJSONDeserializer().deserialize(QByteArray(row.written));
        // "null" reads back as a null value, not as a number, so the NaN row skips the round trip.
        if (!std::isnan(row.number)) {
            EXPECT_EQ(back, JSONValue(row.number));
        }
    }
}

TEST(CJSONSerializer, WritesContainersCompactlyInStoredOrder)
{
    // The keys are written in insertion order z, a, m, k"ey, not sorted, with no spaces. Empty
    // containers come out as {} and [].
    const JSONValue value = JSONValue::object({
        { "z", JSONValue::array({ true, 2, nullptr, 2.5 }) },
        { "a", JSONValue::object({}) },
        { "m", JSONValue::array({}) },
        { "k\"ey", false },
    });
    EXPECT_EQ(write(value), QStringLiteral(R"({"z":[true,2,null,2.5],"a":{},"m":[],"k\"ey":false})"));
    // Where the value has the matching kind, the kind-specific entry points produce the same text
    // as serializeObject. serializeNumber writes a boolean as true.
    EXPECT_EQ(CJSONSerializer().serializeDictionary(value), write(value));
    EXPECT_EQ(CJSONSerializer().serializeArray(value.value(u"z").value()), QStringLiteral("[true,2,null,2.5]"));
    EXPECT_EQ(CJSONSerializer().serializeNumber(true), QStringLiteral("true"));
    EXPECT_EQ(CJSONSerializer().serializeNumber(42), QStringLiteral("42"));
    EXPECT_EQ(CJSONSerializer().serializeNull(), QStringLiteral("null"));
}

TEST(CJSONSerializer, WritesQtValues)
{
    // A QVariantMap is ordered by key, so these keys come out sorted. The qint64 9007199254740993
    // cannot be held exactly by a double, so its exact text shows the integer is written directly.
    // A null QString in a list is written as "".
    QVariantMap interactions;
    interactions[QStringLiteral("interactions")] = QStringList { QStringLiteral("0,10,20,0.500000") };
    interactions[QStringLiteral("count")] = 2;
    interactions[QStringLiteral("ratio")] = 0.25;
    interactions[QStringLiteral("big")] = QVariant::fromValue(Q_INT64_C(9007199254740993)); // exact integers
    interactions[QStringLiteral("ok")] = true;
    interactions[QStringLiteral("none")] = QVariant::fromValue(nullptr);
    interactions[QStringLiteral("raw")] = QByteArray("bytes");
    interactions[QStringLiteral("value")] = QVariant::fromValue(JSONValue::array({ 1, "x" }));
    interactions[QStringLiteral("list")] = QVariantList { 1u, QString() };
    EXPECT_EQ(CJSONSerializer().serializeDictionary(interactions),
        QStringLiteral(R"({"big":9007199254740993,"count":2,"interactions":["0,10,20,0.500000"],)"
                       R"("list":[1,""],"none":null,"ok":true,"ratio":0.25,"raw":"bytes","value":[1,"x"]})"));
}

// Char-sized types become true or false only for 0 and 1. An unsigned char 7 stays the number 7.
TEST(CJSONSerializer, CharSizedNumbersAreBooleansOnlyForZeroAndOne)
{
    const CJSONSerializer serializer;
    EXPECT_EQ(serializer.serializeObject(QVariant::fromValue(char(1))), QStringLiteral("true"));
    EXPECT_EQ(serializer.serializeObject(QVariant::fromValue<signed char>(0)), QStringLiteral("false"));
    EXPECT_EQ(serializer.serializeObject(QVariant::fromValue<unsigned char>(7)), QStringLiteral("7"));
    EXPECT_EQ(serializer.serializeObject(QVariant(1)), QStringLiteral("1")); // an int is a number
}

TEST(CJSONSerializer, RawDataIsWrittenAsItsUtf8Text)
{
    // The byte array is decoded as UTF-8 and then escaped like any other string, so its quote
    // gains a backslash.
    EXPECT_EQ(CJSONSerializer().serializeObject(QByteArray("a\"\xC3\xA9")), QStringLiteral("\"a\\\"\u00e9\""));
}

// The message of the exception the serializer raised for object.
template <typename Object>
std::string raised(const Object& object)
{
    // Only the generic Exception kind counts here. A call that throws nothing returns "no
    // exception", so the comparison fails with a readable message.
    try {
        CJSONSerializer().serializeObject(object);
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.name(), Exception::genericName);
        return exception.reason().toStdString();
    }
    return "no exception";
}

TEST(CJSONSerializer, RaisesForWhatItCannotWrite)
{
    // A type error names the Qt type, including one nested in a list and an invalid QVariant. A
    // byte array that is not valid UTF-8 gives a different message, one that shows the bytes
    // themselves. A typed entry point throws when the value's kind does not match it.
    EXPECT_EQ(raised(QDateTime::currentDateTime()), "Cannot serialize data of type 'QDateTime'");
    EXPECT_EQ(raised(QVariantList { 1, QUrl(QStringLiteral("http://x")) }), "Cannot serialize data of type 'QUrl'");
    EXPECT_EQ(raised(QVariant()), "Cannot serialize data of type 'invalid'");
    EXPECT_EQ(raised(QByteArray("ab\xC3\x28\x00", 5)), "Could not serialize object '<6162c328 00>'");
    EXPECT_THROW(CJSONSerializer().serializeDictionary(JSONValue::array({})), Exception);
    EXPECT_THROW(CJSONSerializer().serializeArray(JSONValue("x")), Exception);
    EXPECT_THROW(CJSONSerializer().serializeNumber(JSONValue()), Exception);
}

TEST(CJSONSerializer, WhatItWritesReadsBackAsTheSameValue)
{
    const QByteArray inputs[] = {
        R"({"a":[1,-2.5,1e21,"\u0000\ud800x\"\\\/\b\f\n\r\t",true,false,null,{}],"b":{"c":[[]]}})",
        "[\"caf\xC3\xA9\",\"\\ud83d\\ude00\",1e-7,0.30000000000000004,1e400]",
    };
    for (const QByteArray& input : inputs) {
        const std::optional<JSONValue> value = CJSONDeserializer().deserialize(input);
        ASSERT_TRUE(value);
        const QByteArray written = write(*value).toUtf8();
        // The parsed values are compared, not the texts, because escapes and number forms can
        // change on the way through.
        EXPECT_EQ(CJSONDeserializer().deserialize(written), value) << written.toStdString();
    }
}

} // namespace
