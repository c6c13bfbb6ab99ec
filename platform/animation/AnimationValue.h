#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>
#include <variant>

// One value an animation moves between: a number, point, size, rectangle,
// affine transform or 3D transform.
class AnimationValue {
public:
    enum class Kind { Float, Point, Size, Rect, AffineTransform, Transform3D };

    AnimationValue(double value) : m_value(value) { }
    AnimationValue(const QPointF& value) : m_value(value) { }
    AnimationValue(const QSizeF& value) : m_value(value) { }
    AnimationValue(const QRectF& value) : m_value(value) { }
    AnimationValue(const QTransform& value) : m_value(value) { }
    AnimationValue(const QMatrix4x4& value) : m_value(value) { }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }

    // The value when it is of that kind, else nothing.
    std::optional<double> toFloat() const { return get<double>(); }
    std::optional<QPointF> toPoint() const { return get<QPointF>(); }
    std::optional<QSizeF> toSize() const { return get<QSizeF>(); }
    std::optional<QRectF> toRect() const { return get<QRectF>(); }
    std::optional<QTransform> toAffineTransform() const { return get<QTransform>(); }
    // A 3D transform, or an affine one widened to 3D.
    std::optional<QMatrix4x4> toTransform3D() const;

    // from + (to - from) * fraction, component by component (matrices too).
    // Values of different kinds do not mix: the result is then nothing.
    static std::optional<AnimationValue> interpolate(const AnimationValue& from,
                                                     const AnimationValue& to, double fraction);

    bool operator==(const AnimationValue& other) const { return m_value == other.m_value; }

private:
    template <typename T>
    std::optional<T> get() const
    {
        if (const T* value = std::get_if<T>(&m_value))
            return *value;
        return std::nullopt;
    }

    std::variant<double, QPointF, QSizeF, QRectF, QTransform, QMatrix4x4> m_value;
};
