/*
 * Checks the static helpers that turn loosely typed JSON markup values into rectangles, points,
 * sizes, transforms, colours, scalars, timing and fill codes and typed animation values, each
 * falling back to a default the caller gives. Each test writes the value as JSON text, turns it
 * into an optional value with markup(), passes it to one helper and compares the result with the
 * expected one. Most tests are tables whose rows carry their own __LINE__, so a failing row is
 * reported by the line it was written on. Together the rows fix the edge rules: vectors take all
 * their components or none, strings count by their leading number, codes are exact and
 * case-sensitive, and integers saturate instead of overflowing.
 */
#include "service/QtPrinters.h"

#include "json/CJSONDeserializer.h"
#include "platform/graphics/Transform3D.h"
#include "tavo/flex/TavoFlexAdDictionaryParsing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using namespace testing;

namespace {

using Parsing = TavoFlexAdDictionaryParsing;

// Expected float result for inputs whose magnitude is beyond the range of float.
constexpr float infinity = std::numeric_limits<float>::infinity();

// The markup value written as JSON text; nullptr stands for an absent key.
std::optional<JSONValue> markup(const char* text)
{
    // An absent key gives no value at all, which the helpers treat differently from a JSON null
    // (see the "null" row of the scalar table).
    if (!text)
        return std::nullopt;
    std::optional<JSONValue> value = CJSONDeserializer::deserializer().deserialize(QByteArray(text));
    // A fixture that fails to parse is reported here, so a typo in a table fails loudly instead of
    // quietly testing the absent case.
    EXPECT_TRUE(value) << "fixture is not JSON: " << text;
    return value;
}

TEST(TavoFlexAdDictionaryParsing, VectorsTakeAllTheirComponentsOrNone)
{
    // The fallback has a negative size, so it cannot be mistaken for any rectangle the rows parse.
    const QRectF fallback(-1, -2, -3, -4);
    const struct {
        int line;
        const char* value;
        QRectF expected;
    } cases[] = {
        {__LINE__, nullptr, fallback},                                    // absent
        {__LINE__, "[10, 20, 30, 40]", QRectF(10, 20, 30, 40)},
        {__LINE__, "[\"10\", \"20.5\", 30, 40]", QRectF(10, 20.5, 30, 40)}, // numeric strings count
        {__LINE__, "[1, 2, 3, 4, 5]", QRectF(1, 2, 3, 4)},                  // extra elements ignored
        {__LINE__, "[\" 7px\", true, \"abc\", -1]", QRectF(7, 1, 0, -1)},   // leading number, boolean, none
        {__LINE__, "[10, 20, 30]", fallback},                               // too few: nothing is taken
        {__LINE__, "\"1,2,3,4\"", fallback},                                // one string is not an array
        {__LINE__, "[1, null, 3, 4]", fallback},                            // one bad element spoils all
        {__LINE__, "[1, [2], 3, 4]", fallback},
        {__LINE__, "[1, 2, 3, {}]", fallback},
        {__LINE__, "{\"x\": 1}", fallback},
    };
    // Every row runs through the same call, so the table alone decides what counts as a usable
    // vector.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Reading the rows: "[\" 7px\", true, \"abc\", -1]" gives (7, 1, 0, -1), because a string
        // counts by its leading number, "abc" counts as 0 and true counts as 1; null, a nested
        // array or an object in any slot makes the whole value fall back.
        EXPECT_EQ(Parsing::rectWithValue(markup(c.value), fallback), c.expected);
    }
}

TEST(TavoFlexAdDictionaryParsing, EachVectorKindReadsItsComponentsInOrder)
{
    // A point takes the first two components; with only one element the given fallback (9, 9)
    // comes back untouched.
    EXPECT_EQ(Parsing::pointWithValue(markup("[3, \"4\"]"), {}), QPointF(3, 4));
    EXPECT_EQ(Parsing::pointWithValue(markup("[3]"), QPointF(9, 9)), QPointF(9, 9));
    EXPECT_EQ(Parsing::sizeWithValue(markup("[5, 6, 7]"), {}), QSizeF(5, 6));
    // An affine transform needs six numbers in order; with five the fallback is returned.
    EXPECT_EQ(Parsing::affineTransformWithValue(markup("[1, 2, 3, 4, 5, 6]"), {}), QTransform(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(Parsing::affineTransformWithValue(markup("[1, 2, 3, 4, 5]"), QTransform()), QTransform());

    // Row-vector order: the translation is m41 m42 m43.
    const QMatrix4x4 moved = Parsing::transform3DWithValue(
        markup("[1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1]"), QMatrix4x4());
    // Mapping the origin leaves only the translation, so (7, 8, 9) shows that the 13th to 15th
    // numbers became it.
    EXPECT_EQ(moved.map(QVector3D(0, 0, 0)), QVector3D(7, 8, 9));
    // A non-identity fallback, so that the fifteen-number case below can only pass if the fallback
    // itself is returned.
    const QMatrix4x4 scaled = Transform3D::scale(2, 2);
    EXPECT_EQ(Parsing::transform3DWithValue(markup("[1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9]"), scaled), scaled);
}

TEST(TavoFlexAdDictionaryParsing, ColoursAreFractionsTakenAsTheyAreAndMayDefaultToNothing)
{
    // A mid grey default that differs from every colour the markup spells out.
    const Color grey = Color::colorWithWhite(0.5, 1);
    // The components are fractions in red, green, blue, alpha order, and a numeric string such as
    // "0.25" counts like a number.
    EXPECT_EQ(Parsing::colorWithValue(markup("[1, 0, \"0.25\", 0.5]"), grey), Color::colorWithRed(1, 0, 0.25, 0.5));
    EXPECT_EQ(Parsing::colorWithValue(markup("[1, 0, 0]"), grey), grey) << "no alpha";
    // 0-255 values are not rescaled: 128 is a full component, not about half.
    EXPECT_EQ(Parsing::colorWithValue(markup("[128, 0, 0, 1]"), grey), Color::colorWithRed(1, 0, 0, 1));
    // With no default, an unusable value gives no colour rather than some placeholder colour.
    EXPECT_EQ(Parsing::colorWithValue(markup("[1, 0, 0]"), std::nullopt), std::nullopt);
    EXPECT_EQ(Parsing::colorWithValue(std::nullopt, std::nullopt), std::nullopt);
}

TEST(TavoFlexAdDictionaryParsing, ScalarsReadNumbersAndTheLeadingNumberOfStrings)
{
    // The defaults are chosen so that no row's parsed value equals them by accident.
    constexpr float floatDefault = 9.5f;
    constexpr std::int32_t integerDefault = 9;
    constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        int line;
        const char* value;
        float asFloat;
        std::int32_t asInteger;
        bool asBool; // with true as the default
    } cases[] = {
        {__LINE__, nullptr, floatDefault, integerDefault, true},   // absent
        {__LINE__, "null", floatDefault, integerDefault, true},    // neither number nor string
        {__LINE__, "[3]", floatDefault, integerDefault, true},
        {__LINE__, "{}", floatDefault, integerDefault, true},
        {__LINE__, "true", 1, 1, true},
        {__LINE__, "false", 0, 0, false},
        {__LINE__, "2.9", 2.9f, 2, true},                           // truncated toward zero
        {__LINE__, "-2.9", -2.9f, -2, true},
        {__LINE__, "\"7\"", 7, 7, true},
        {__LINE__, "\"3.5px\"", 3.5f, 3, true},                     // the leading number counts
        {__LINE__, "\"abc\"", 0, 0, false},                         // no number is 0, not the default
        {__LINE__, "\"\"", 0, 0, false},
        {__LINE__, "\" \\t\\n-0012.5e1xyz\"", -125, -12, true},     // white space, sign, zeros, exponent
        {__LINE__, "\"+4\"", 4, 4, true},
        {__LINE__, "\"+-4\"", 0, 0, false},                         // one sign only
        {__LINE__, "\".5\"", 0.5f, 0, false},
        {__LINE__, "\"0.0\"", 0, 0, false},
        {__LINE__, "\"yes\"", 0, 0, true},
        {__LINE__, "\"true\"", 0, 0, true},
        {__LINE__, "\"1\"", 1, 1, true},
        {__LINE__, "\"no\"", 0, 0, false},
        {__LINE__, "\"false\"", 0, 0, false},
        {__LINE__, "\"0\"", 0, 0, false},
        {__LINE__, "\"-007\"", -7, -7, true},
        {__LINE__, "\"1e999\"", infinity, 1, true},                 // beyond float: infinite, no overflow
        {__LINE__, "1e300", infinity, intMax, true},                // integers saturate
        {__LINE__, "-1e300", -infinity, intMin, true},
        {__LINE__, "\"99999999999\"", 99999999999.0f, intMax, true},
        {__LINE__, "\"-99999999999999999999999\"", -1e23f, intMin, true},
    };
    // Each row checks the float, integer and bool readers on the same value, so the three are held
    // to one shared parse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<JSONValue> value = markup(c.value);
        EXPECT_EQ(Parsing::floatWithValue(value, floatDefault), c.asFloat);
        // Strings are read for their integer part only, while real numbers saturate:
        // "-0012.5e1xyz" is -125 as a float but -12 as an integer, "1e999" is 1, and 1e300 gives
        // the int32 maximum.
        EXPECT_EQ(Parsing::integerWithValue(value, integerDefault), c.asInteger);
        // As a bool, a string is true when it starts with "yes", "true" or a non-zero integer
        // part, so ".5" and "0.0" are false while "yes" is true; true and false themselves read as
        // 1 and 0.
        EXPECT_EQ(Parsing::boolWithValue(value, true), c.asBool);
    }
    // The absent case returns the default in both directions, not just true.
    EXPECT_FALSE(Parsing::boolWithValue(std::nullopt, false)) << "an absent bool is the default";
}

TEST(TavoFlexAdDictionaryParsing, TimingAndFillModeCodesAreExact)
{
    using Name = TimingFunction::Name;
    using Fill = MediaTiming::FillMode;
    // The codes are "l", "i", "io", "o" for curves and "r", "f", "b", "fb" for fill modes; a value
    // that is not one of them exactly, including a different case or a trailing space, gives the
    // default.
    const struct {
        int line;
        const char* value;
        Name curve; // with ease out as the default
        Fill fill;  // with backwards as the default
    } cases[] = {
        {__LINE__, nullptr, Name::EaseOut, Fill::Backwards},
        {__LINE__, "1", Name::EaseOut, Fill::Backwards},      // not a string
        {__LINE__, "\"l\"", Name::Linear, Fill::Backwards},
        {__LINE__, "\"i\"", Name::EaseIn, Fill::Backwards},
        {__LINE__, "\"io\"", Name::EaseInEaseOut, Fill::Backwards},
        {__LINE__, "\"IO\"", Name::EaseOut, Fill::Backwards}, // case matters
        {__LINE__, "\"io \"", Name::EaseOut, Fill::Backwards},
        {__LINE__, "\"r\"", Name::EaseOut, Fill::Removed},
        {__LINE__, "\"f\"", Name::EaseOut, Fill::Forwards},
        {__LINE__, "\"fb\"", Name::EaseOut, Fill::Both},
        {__LINE__, "\"FB\"", Name::EaseOut, Fill::Backwards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<JSONValue> value = markup(c.value);
        // Curves are compared as the function objects made from their names, the form the parser
        // returns.
        EXPECT_EQ(Parsing::timingFunctionWithValue(value, Name::EaseOut), TimingFunction::functionWithName(c.curve));
        EXPECT_EQ(Parsing::fillModeWithValue(value, Fill::Backwards), c.fill);
    }
    // "o" and "b" name the remaining curve and fill mode.
    EXPECT_EQ(Parsing::timingFunctionWithValue(markup("\"o\""), Name::Linear),
              TimingFunction::functionWithName(Name::EaseOut));
    EXPECT_EQ(Parsing::fillModeWithValue(markup("\"b\""), Fill::Removed), Fill::Backwards);
}

// A provider that counts its calls and gives recognisable defaults.
int providerCalls = 0;
// Gives 42 for "F", a unit rectangle for "R", a rectangle for "P" although "P" asks for a point,
// and nothing for any other type.
std::optional<AnimationValue> countingProvider(const QString& type)
{
    // Counted so the test can check the provider is asked exactly once per call.
    ++providerCalls;
    if (type == u"F")
        return 42.0;
    if (type == u"R")
        return QRectF(1, 1, 1, 1);
    if (type == u"P")
        return QRectF(5, 5, 5, 5); // of another kind than the type names
    return std::nullopt;
}

// valueOfType picks the parser by the type code, asks the provider for that type's default and
// uses it as the fallback; a default of the wrong kind becomes the zero value of the requested
// kind, and an unknown code gives no value.
TEST(TavoFlexAdDictionaryParsing, TypedValuesFollowTheirCodeAndTheProvidersDefault)
{
    const struct {
        int line;
        const char* type;
        const char* value;
        std::optional<AnimationValue> expected;
    } cases[] = {
        {__LINE__, "F", nullptr, 42.0},                           // the provider's default, as a number
        {__LINE__, "F", "\"2.5\"", 2.5},
        {__LINE__, "F", "[2]", 42.0},
        {__LINE__, "R", "[1, 2, 3]", QRectF(1, 1, 1, 1)},
        {__LINE__, "R", "[1, 2, 3, 4]", QRectF(1, 2, 3, 4)},
        {__LINE__, "P", "[1, 2]", QPointF(1, 2)},
        {__LINE__, "P", "null", QPointF()},                      // a default of the wrong kind is zero
        {__LINE__, "S", "[3, 4]", QSizeF(3, 4)},
        {__LINE__, "S", nullptr, QSizeF()},                      // no default from the provider
        {__LINE__, "AT", "[1, 0, 0, 1, 5, 6]", QTransform(1, 0, 0, 1, 5, 6)},
        {__LINE__, "T3", nullptr, QMatrix4x4()},
        {__LINE__, "X", "1", std::nullopt},                      // unknown code: nothing
        {__LINE__, "f", "1", std::nullopt},                      // codes are case-sensitive
        {__LINE__, "", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Reset before each row so the count belongs to that row alone.
        providerCalls = 0;
        EXPECT_EQ(Parsing::valueOfType(QString::fromLatin1(c.type), markup(c.value), &countingProvider), c.expected);
        // This holds even when the markup value is usable or the code is unknown.
        EXPECT_EQ(providerCalls, 1) << "the provider is asked on every call";
    }
    // With no provider at all, an absent number falls back to 0.
    EXPECT_EQ(Parsing::valueOfType(QStringLiteral("F"), std::nullopt, nullptr), AnimationValue(0.0));
}

} // namespace
