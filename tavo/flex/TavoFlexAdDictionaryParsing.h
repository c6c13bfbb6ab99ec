#pragma once

#include "json/JSONValue.h"
#include "platform/animation/AnimationValue.h"
#include "platform/animation/MediaTiming.h"
#include "platform/animation/TimingFunction.h"
#include "platform/graphics/Color.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <optional>

// Readers that turn one leaf of a rich ad's markup into a typed value. Each
// takes the markup value (nothing when the key was absent) and a default,
// and returns a value of the wanted type; none reports an error: absent or
// malformed input gives the default. TavoFlexAd derives from this class, so
// the readers are also TavoFlexAd::rectWithValue(...) and so on. Stateless;
// any thread.
//
// Numbers are read as 32-bit floats. A numeric string counts by its leading
// decimal number: leading white space is skipped, then the longest prefix
// that reads as a decimal number ("3.5px" is 3.5, "1e3x" is 1000); a string
// without one reads as 0. Booleans read as 1 and 0.
class TavoFlexAdDictionaryParsing {
public:
    // Vectors: an array whose first n elements are numbers or numeric
    // strings, in the order below; later elements are ignored. Anything else
    // (not an array, fewer elements, an element that is null, an array or an
    // object) gives the whole default: no component comes from the markup.

    // [x, y, width, height]
    static QRectF rectWithValue(const std::optional<JSONValue>& value, const QRectF& defaultValue);
    // [x, y]
    static QPointF pointWithValue(const std::optional<JSONValue>& value, const QPointF& defaultValue);
    // [width, height]
    static QSizeF sizeWithValue(const std::optional<JSONValue>& value, const QSizeF& defaultValue);
    // [red, green, blue, alpha], fractions from 0 to 1, taken as they are
    // (0-255 values are not rescaled). The default may be nothing, which is
    // then the result for unusable input.
    static std::optional<Color> colorWithValue(const std::optional<JSONValue>& value,
                                               const std::optional<Color>& defaultValue);
    // [a, b, c, d, tx, ty]
    static QTransform affineTransformWithValue(const std::optional<JSONValue>& value,
                                               const QTransform& defaultValue);
    // [m11, m12, ..., m44] in the platform's row-vector order
    // (Transform3D::fromPlatformComponents).
    static QMatrix4x4 transform3DWithValue(const std::optional<JSONValue>& value,
                                           const QMatrix4x4& defaultValue);

    // Scalars: a number or a string (read as above); any other kind gives
    // the default. A string without a leading number gives 0 or false, not
    // the default.

    // Numbers beyond the float range read as infinities.
    static float floatWithValue(const std::optional<JSONValue>& value, float defaultValue);
    // A number's fraction is truncated toward zero; a string counts by its
    // leading integer ("7.9" is 7). Values beyond 32 bits saturate; NaN is 0.
    static std::int32_t integerWithValue(const std::optional<JSONValue>& value, std::int32_t defaultValue);
    // A number is true when not 0. A string is true when, after white space,
    // a sign and leading zeros, it goes on with Y, y, T, t or a digit 1-9.
    static bool boolWithValue(const std::optional<JSONValue>& value, bool defaultValue);

    // Codes, compared exactly: "l" linear, "i" ease in, "o" ease out, "io"
    // ease in and out; anything else (or no string) gives the default curve.
    static TimingFunction timingFunctionWithValue(const std::optional<JSONValue>& value,
                                                  TimingFunction::Name defaultValue);
    // Codes, compared exactly: "r" removed, "f" forwards, "b" backwards,
    // "fb" both; anything else (or no string) gives the default.
    static MediaTiming::FillMode fillModeWithValue(const std::optional<JSONValue>& value,
                                                   MediaTiming::FillMode defaultValue);

    // Gives the default animation value for a type code, or nothing.
    using DefaultValueProvider = std::optional<AnimationValue> (*)(const QString& type);
    // An animation value of the kind named by type: "F" float, "R" rect,
    // "P" point, "S" size, "AT" affine transform, "T3" 3D transform, read
    // by the matching reader with the provider's default for type (the
    // provider is asked on every call). Any other code gives nothing.
    static std::optional<AnimationValue> valueOfType(const QString& type, const std::optional<JSONValue>& value,
                                                     DefaultValueProvider defaultValueProvider);
};
