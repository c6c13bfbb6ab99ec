/*
 * Tests JSONValue, the value type shared by the reader, the writer and the builders. It covers
 * kinds, conversions and their defaults, indexed and keyed member access, content equality, shared
 * storage on copy, and values nested far too deep for recursion. Values come from scalar
 * constructors, from the JSONValue::array and JSONValue::object builders, and from
 * CJSONDeserializer. Several tests check that built and parsed values behave alike.
 */
#include "ReadOutcome.h"

#include "json/JSONValue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing::ElementsAre;
using testing::Optional;

TEST(JSONValue, ScalarsAnswerTheirKindAndConversions)
{
    struct Row {
        int line;
        JSONValue value;
        JSONValue::Kind kind;
        bool asBool;
        double asDouble;
        QString asString;
    };
    // Booleans and numbers convert into each other: true gives 1, and 2.5 gives true while 0 gives
    // false. A string converts to neither. toString gives text only for strings, and the empty
    // string u"" compares equal to QString().
    const Row rows[] = {
        { __LINE__, JSONValue(), JSONValue::Kind::Null, false, 0, QString() },
        { __LINE__, nullptr, JSONValue::Kind::Null, false, 0, QString() },
        { __LINE__, true, JSONValue::Kind::Boolean, true, 1, QString() },
        { __LINE__, false, JSONValue::Kind::Boolean, false, 0, QString() },
        { __LINE__, 2.5, JSONValue::Kind::Number, true, 2.5, QString() },
        { __LINE__, 0, JSONValue::Kind::Number, false, 0, QString() },
        { __LINE__, "text", JSONValue::Kind::String, false, 0, QStringLiteral("text") },
        { __LINE__, u"", JSONValue::Kind::String, false, 0, QString() },
        { __LINE__, JSONValue::array({ 1 }), JSONValue::Kind::Array, false, 0, QString() },
        { __LINE__, JSONValue::object({}), JSONValue::Kind::Object, false, 0, QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(row.value.kind(), row.kind);
        EXPECT_EQ(row.value.toBool(), row.asBool);
        EXPECT_EQ(row.value.toDouble(), row.asDouble);
        EXPECT_EQ(row.value.toString(), row.asString);
    }
    // Defaults apply where a kind has no such value.
    EXPECT_TRUE(JSONValue("x").toBool(true));
    // Null has no number, so the default 7 is returned.
    EXPECT_EQ(JSONValue().toDouble(7), 7);
    EXPECT_EQ(JSONValue(3).toString(QStringLiteral("none")), QStringLiteral("none"));
}

TEST(JSONValue, ArraysAndObjectsAnswerTheirMembers)
{
    // at() returns null for any index out of range, negative ones included, and value() on an
    // array finds nothing.
    const JSONValue array = JSONValue::array({ "a", 2, JSONValue::array({}) });
    EXPECT_EQ(array.size(), 3);
    EXPECT_EQ(array.at(0).toString(), QStringLiteral("a"));
    EXPECT_TRUE(array.at(3).isNull()); // out of range
    EXPECT_TRUE(array.at(-1).isNull());
    EXPECT_FALSE(array.value(u"a"));

    // The duplicate "b" keeps its first position, but its later value 3 replaces 1. The size is
    // therefore 2, and valueAt(2) lies past the end.
    const JSONValue object = JSONValue::object({ { "b", 1 }, { "a", 2 }, { "b", 3 } });
    EXPECT_EQ(object.size(), 2);
    EXPECT_THAT(object.keys(), ElementsAre(QStringLiteral("b"), QStringLiteral("a"))); // a duplicate keeps its place
    EXPECT_THAT(object.value(u"b"), Optional(JSONValue(3)));
    EXPECT_EQ(object.keyAt(1), QStringLiteral("a"));
    EXPECT_EQ(object.valueAt(1), JSONValue(2));
    EXPECT_TRUE(object.valueAt(2).isNull());
    EXPECT_FALSE(object.contains(u"c"));
    EXPECT_TRUE(object.at(0).isNull());
    EXPECT_EQ(JSONValue("x").size(), 0);
}

// Objects of up to 8 keys are scanned, larger ones indexed: both find every
// key, including keys that differ only late or hold unusual text.
TEST(JSONValue, FindsEveryKeyInSmallAndLargeObjects)
{
    // Each object also gets a key holding a lone surrogate and an empty key. The parsed copy comes
    // through the writer and deserializeAsDictionary, so the surrogate key must survive being
    // escaped and read back. The key numbered count is never added and must not be found.
    for (int count : { 1, 8, 9, 20, 300 }) {
        SCOPED_TRACE(count);
        QList<JSONValue::Member> members;
        for (int i = 0; i < count; ++i)
            members.append({ QStringLiteral("a rather long common prefix %1").arg(i), i });
        members.append({ QString(QChar(0xD800)), "lone" });
        members.append({ QString(), "empty" });
        const JSONValue built = JSONValue::object(members);
        const QByteArray text = CJSONSerializer().serializeObject(built).toUtf8();
        const JSONValue parsed = *CJSONDeserializer().deserializeAsDictionary(text);
        for (const JSONValue& object : { built, parsed }) {
            for (int i = 0; i < count; ++i)
                EXPECT_THAT(object.value(QStringLiteral("a rather long common prefix %1").arg(i)), Optional(JSONValue(i)));
            EXPECT_THAT(object.value(QString(QChar(0xD800))), Optional(JSONValue("lone")));
            EXPECT_THAT(object.value(u""), Optional(JSONValue("empty")));
            EXPECT_FALSE(object.value(QStringLiteral("a rather long common prefix %1").arg(count)));
        }
    }
}

TEST(JSONValue, EqualityComparesContent)
{
    // Objects compare as dictionaries regardless of order. A boolean never equals a number, and
    // null never equals an empty string. The two zeros are equal, NaN equals itself, and the
    // string with an embedded zero differs from "a".
    const JSONValue a = *CJSONDeserializer().deserialize(R"({"x":[1,"s",null],"y":{"z":true}})");
    const JSONValue reordered = *CJSONDeserializer().deserialize(R"({"y":{"z":true},"x":[1,"s",null]})");
    const JSONValue built = JSONValue::object(
        { { "x", JSONValue::array({ 1, "s", nullptr }) }, { "y", JSONValue::object({ { "z", true } }) } });
    EXPECT_EQ(a, reordered); // objects compare as dictionaries
    EXPECT_EQ(a, built);
    EXPECT_NE(a, *CJSONDeserializer().deserialize(R"({"x":[1,"s",null],"y":{"z":1}})")); // true is not 1
    EXPECT_NE(a, *CJSONDeserializer().deserialize(R"({"x":[1,"s"],"y":{"z":true}})"));
    EXPECT_NE(a, *CJSONDeserializer().deserialize(R"({"x":[1,"s",null],"w":{"z":true}})"));
    EXPECT_NE(JSONValue(0), JSONValue(false));
    EXPECT_NE(JSONValue(), JSONValue(""));
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    EXPECT_EQ(JSONValue(std::nan("")), JSONValue(std::nan(""))); // every value equals itself
    EXPECT_NE(JSONValue(QStringView(u"a\0b", 3)), JSONValue(u"a"));
}

TEST(JSONValue, CopiesShareTheirStorage)
{
    JSONValue original = JSONValue::array({ "text" });
    // The move leaves original null. copy = copy must not release the storage it shares with
    // moved.
    JSONValue copy = original;
    JSONValue moved = std::move(original);
    EXPECT_TRUE(original.isNull()); // NOLINT: a moved-from value is null
    copy = copy;
    EXPECT_EQ(copy, moved);
    EXPECT_EQ(copy.at(0).toString(), QStringLiteral("text"));
}

TEST(JSONValue, BuiltValuesKeepTheirPartsAlive)
{
    JSONValue outer;
    {
        // parsed is destroyed at the end of the block and the char16_t literal is temporary, so
        // outer must keep both parts alive.
        const JSONValue parsed = *CJSONDeserializer().deserialize(R"(["from a parse"])");
        outer = JSONValue::object({ { "inner", parsed }, { "text", u"built" } });
    }
    EXPECT_EQ(outer.value(u"inner")->at(0).toString(), QStringLiteral("from a parse"));
    EXPECT_EQ(outer.value(u"text")->toString(), QStringLiteral("built"));
}

// A builder can nest far deeper than the reader allows: copying, comparing,
// writing and destroying such a value must not recurse per level.
TEST(JSONValue, DeeplyBuiltValuesNeedNoStackPerLevel)
{
    // Even i wraps the value in {"k":…} and odd i wraps it in […], giving 100000 of each. The text
    // length is then 100000 × 6 for objects, plus 100000 × 2 for arrays, plus 8 for "bottom" with
    // its quotes.
    constexpr int depth = 200'000;
    const auto build = [] {
        JSONValue value = "bottom";
        for (int i = 0; i < depth; ++i)
            value = (i % 2) ? JSONValue::array({ value }) : JSONValue::object({ { "k", value } });
        return value;
    };
    JSONValue deep = build();
    EXPECT_EQ(build(), deep);
    const QString text = CJSONSerializer().serializeObject(deep);
    EXPECT_EQ(text.size(), qsizetype(depth / 2 * 2 + depth / 2 * 6 + 8));
    // Assigning null releases the whole 200000-level chain. That release also must not recurse
    // once per level.
    deep = JSONValue();
}

} // namespace
