/*
 * Turns one markup leaf into a typed value without ever failing. The helpers in the anonymous
 * namespace read numeric text by hand (white space, sign, then digits) and narrow doubles to float
 * or int32 without undefined conversions. floatVector collects the first N numeric elements of an
 * array, and the vector readers build geometry from it or fall back to the whole default. Scalar
 * readers send strings through the text readers and numbers through the narrowing helpers.
 * valueOfType picks one reader from a type code and passes it the provider's default.
 */
#include "TavoFlexAdDictionaryParsing.h"

#include "json/NumberText.h"
#include "platform/graphics/Transform3D.h"

#include <QByteArray>

#include <array>
#include <cmath>
#include <limits>

namespace {

// ---- Numeric text, read the way the platform's string conversions read it ----

// The index of the first character after leading white space.
qsizetype skipWhiteSpace(const QString& text)
{
    // QChar::isSpace is used, so Unicode spaces are skipped as well as ASCII ones.
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    return index;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The leading decimal number of text after white space, 0 when none.
double leadingDouble(const QString& text)
{
    qsizetype index = skipWhiteSpace(text);
    bool negative = false;
    // The sign is consumed here and applied after the read, so the digits passed to NumberText
    // never begin with a sign: " -2.5x" is read as '-' and "2.5", giving -2.5.
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        negative = text.at(index++) == u'-';
    // Only the characters a decimal number can hold matter; the number
    // reader takes the longest prefix of them that forms one.
    qsizetype end = index;
    // The run stops at the first character no number can hold: "3.5px" collects "3.5".
    while (end < text.size() && (isAsciiDigit(text.at(end)) || text.at(end) == u'.' || text.at(end) == u'e'
                                 || text.at(end) == u'E' || text.at(end) == u'+' || text.at(end) == u'-'))
        ++end;
    // The first collected character must be a digit or '.', so "--5" and "e5" give 0. When end
    // equals index, the second test is skipped, so text.at(index) is never read past the end.
    if (end == index || !(isAsciiDigit(text.at(index)) || text.at(index) == u'.'))
        return 0; // no number, or a second sign
    // Latin-1 conversion loses nothing, because every collected character is ASCII.
    const QByteArray digits = text.mid(index, end - index).toLatin1();
    const double value = NumberText::leadingValue(digits.constData(), digits.constData() + digits.size());
    return negative ? -value : value;
}

// The leading integer of text after white space, saturated to 32 bits.
std::int32_t leadingInteger(const QString& text)
{
    qsizetype index = skipWhiteSpace(text);
    bool negative = false;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        negative = text.at(index++) == u'-';
    // The limit is 2^31, one past the int32 maximum, so "-2147483648" gives exactly the minimum.
    // Capping with min() keeps magnitude * 10 far from int64 overflow on long digit runs.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    // Only digits are read, so a '.' ends the number ("7.9" gives 7), and a bare "+" gives 0.
    for (; index < text.size() && isAsciiDigit(text.at(index)); ++index)
        magnitude = std::min(magnitude * 10 + (text.at(index).unicode() - u'0'), limit);
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The clamp saturates the positive side: "2147483648" gives 2147483647.
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// True when, after white space, a sign and leading zeros, text goes on with
// Y, y, T, t or a digit 1 to 9.
bool leadingBool(const QString& text)
{
    qsizetype index = skipWhiteSpace(text);
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        ++index;
    // Skipping zeros makes "007" true through its '7', while "0" and "0.5" are false ('.' follows
    // the zeros).
    while (index < text.size() && text.at(index) == u'0')
        ++index;
    if (index == text.size())
        return false;
    const QChar c = text.at(index);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// ---- Numbers to 32-bit types without undefined conversions ----

float toFloat(double value)
{
    // Casting a double beyond the float range is undefined, so such values become infinities: 1e39
    // becomes +inf. NaN fails both comparisons and reaches the cast.
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return float(value); // NaN stays NaN
}

std::int32_t toInteger(double value)
{
    // NaN has to be caught before the clamp, because std::clamp returns NaN unchanged and casting
    // NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // The clamp runs before the truncation: -7.9 gives -7 and 3e10 gives 2147483647.
    return std::int32_t(std::trunc(std::clamp(value, lowest, highest)));
}

bool isScalar(const JSONValue& value)
{
    // Null, arrays and objects fail this test, so the scalar readers give the default for them.
    return value.isNumber() || value.isBool() || value.isString();
}

// A number or numeric string as a float; nothing for other kinds.
std::optional<float> numericElement(const JSONValue& value)
{
    // Nothing is returned only for the kinds isScalar rejects, so floatWithValue's dereference
    // after that test always finds a value.
    if (value.isString())
        return toFloat(leadingDouble(value.toString()));
    if (value.isNumber() || value.isBool())
        return toFloat(value.toDouble());
    return std::nullopt;
}

// The first N elements of an array as floats, or nothing when the value is
// not an array of at least N numeric elements.
template <std::size_t N>
std::optional<std::array<float, N>> floatVector(const std::optional<JSONValue>& value)
{
    // Checking the size first keeps every at(i) below in range. An array of five numbers still
    // gives a rect from its first four.
    if (!value || !value->isArray() || value->size() < qsizetype(N))
        return std::nullopt;
    std::array<float, N> components{};
    for (std::size_t i = 0; i < N; ++i) {
        // One unusable element rejects the whole vector: ["1", null] gives nothing, and so the
        // caller's default.
        const std::optional<float> component = numericElement(value->at(qsizetype(i)));
        if (!component)
            return std::nullopt;
        components[i] = *component;
    }
    return components;
}

} // namespace

// ---- Vectors ----

QRectF TavoFlexAdDictionaryParsing::rectWithValue(const std::optional<JSONValue>& value, const QRectF& defaultValue)
{
    // Components pass through float, so the precision is a float's: 0.1 comes back as about
    // 0.10000000149.
    const auto c = floatVector<4>(value);
    return c ? QRectF((*c)[0], (*c)[1], (*c)[2], (*c)[3]) : defaultValue;
}

QPointF TavoFlexAdDictionaryParsing::pointWithValue(const std::optional<JSONValue>& value, const QPointF& defaultValue)
{
    const auto c = floatVector<2>(value);
    return c ? QPointF((*c)[0], (*c)[1]) : defaultValue;
}

QSizeF TavoFlexAdDictionaryParsing::sizeWithValue(const std::optional<JSONValue>& value, const QSizeF& defaultValue)
{
    const auto c = floatVector<2>(value);
    return c ? QSizeF((*c)[0], (*c)[1]) : defaultValue;
}

std::optional<Color> TavoFlexAdDictionaryParsing::colorWithValue(const std::optional<JSONValue>& value,
                                                                 const std::optional<Color>& defaultValue)
{
    const auto c = floatVector<4>(value);
    return c ? std::optional(Color::colorWithRed((*c)[0], (*c)[1], (*c)[2], (*c)[3])) : defaultValue;
}

QTransform TavoFlexAdDictionaryParsing::affineTransformWithValue(const std::optional<JSONValue>& value,
                                                                 const QTransform& defaultValue)
{
    const auto c = floatVector<6>(value);
    // Qt's six-argument constructor takes m11, m12, m21, m22, dx, dy, so [a, b, c, d, tx, ty]
    // fills them in that order.
    return c ? QTransform((*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[5]) : defaultValue;
}

QMatrix4x4 TavoFlexAdDictionaryParsing::transform3DWithValue(const std::optional<JSONValue>& value,
                                                             const QMatrix4x4& defaultValue)
{
    const auto c = floatVector<16>(value);
    if (!c)
        return defaultValue;
    // The floats are widened into the double array that Transform3D::fromPlatformComponents takes.
    // It decides how the platform order maps into QMatrix4x4.
    std::array<double, 16> components{};
    std::copy(c->begin(), c->end(), components.begin());
    return Transform3D::fromPlatformComponents(components);
}

// ---- Scalars ----

float TavoFlexAdDictionaryParsing::floatWithValue(const std::optional<JSONValue>& value, float defaultValue)
{
    if (!value || !isScalar(*value))
        return defaultValue;
    // Dereferencing is sound here, because isScalar admits exactly the kinds numericElement reads.
    return *numericElement(*value);
}

std::int32_t TavoFlexAdDictionaryParsing::integerWithValue(const std::optional<JSONValue>& value,
                                                           std::int32_t defaultValue)
{
    if (!value || !isScalar(*value))
        return defaultValue;
    // Strings and numbers differ on exponents: the string "1e3" stops at 'e' and gives 1, while
    // the number 1e3 gives 1000.
    return value->isString() ? leadingInteger(value->toString()) : toInteger(value->toDouble());
}

bool TavoFlexAdDictionaryParsing::boolWithValue(const std::optional<JSONValue>& value, bool defaultValue)
{
    if (!value || !isScalar(*value))
        return defaultValue;
    if (value->isString())
        return leadingBool(value->toString());
    return value->toDouble() != 0; // NaN counts as true, as a non-zero number
}

// ---- Codes ----

TimingFunction TavoFlexAdDictionaryParsing::timingFunctionWithValue(const std::optional<JSONValue>& value,
                                                                    TimingFunction::Name defaultValue)
{
    // An absent or non-string value leaves code empty, which matches no code. The match is
    // case-sensitive, so "L" or " l" keeps the default.
    TimingFunction::Name name = defaultValue;
    const QString code = value && value->isString() ? value->toString() : QString();
    if (code == u"l")
        name = TimingFunction::Name::Linear;
    else if (code == u"i")
        name = TimingFunction::Name::EaseIn;
    else if (code == u"o")
        name = TimingFunction::Name::EaseOut;
    else if (code == u"io")
        name = TimingFunction::Name::EaseInEaseOut;
    // A curve is always built from the chosen name, so bad input still yields a working function.
    return TimingFunction::functionWithName(name);
}

MediaTiming::FillMode TavoFlexAdDictionaryParsing::fillModeWithValue(const std::optional<JSONValue>& value,
                                                                     MediaTiming::FillMode defaultValue)
{
    // An empty code matches nothing below and falls through to the default.
    const QString code = value && value->isString() ? value->toString() : QString();
    if (code == u"r")
        return MediaTiming::FillMode::Removed;
    if (code == u"f")
        return MediaTiming::FillMode::Forwards;
    if (code == u"b")
        return MediaTiming::FillMode::Backwards;
    if (code == u"fb")
        return MediaTiming::FillMode::Both;
    return defaultValue;
}

// ---- Typed animation values ----

std::optional<AnimationValue> TavoFlexAdDictionaryParsing::valueOfType(const QString& type,
                                                                       const std::optional<JSONValue>& value,
                                                                       DefaultValueProvider defaultValueProvider)
{
    // The provider is asked even for unknown type codes. A null provider makes every default the
    // zero value of its kind.
    const std::optional<AnimationValue> fallback = defaultValueProvider ? defaultValueProvider(type) : std::nullopt;
    // A provider's default of another kind than the type names stands for
    // the zero value of that kind.
    if (type == u"F")
        return double(floatWithValue(value, float(fallback ? fallback->toFloat().value_or(0) : 0)));
    if (type == u"R")
        return rectWithValue(value, fallback ? fallback->toRect().value_or(QRectF()) : QRectF());
    if (type == u"P")
        return pointWithValue(value, fallback ? fallback->toPoint().value_or(QPointF()) : QPointF());
    if (type == u"S")
        return sizeWithValue(value, fallback ? fallback->toSize().value_or(QSizeF()) : QSizeF());
    if (type == u"AT")
        return affineTransformWithValue(value, fallback ? fallback->toAffineTransform().value_or(QTransform()) : QTransform());
    if (type == u"T3")
        return transform3DWithValue(value, fallback ? fallback->toTransform3D().value_or(QMatrix4x4()) : QMatrix4x4());
    // Codes are matched exactly, so "f" or "r" in lower case gives nothing.
    return std::nullopt;
}
