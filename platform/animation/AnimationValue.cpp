/*
 * Blends two animation values of the same kind by a fraction, component by component, and widens
 * affine transforms to 4x4 matrices. interpolate uses std::visit to pick the blend for the value's
 * kind, after checking that both sides hold the same kind.
 */
#include "AnimationValue.h"

#include "platform/graphics/Transform3D.h"

namespace {
// Fractions outside 0 to 1 extrapolate: from 10 to 20, a fraction of 0.25 gives 12.5 and a
// fraction of 1.5 gives 25.
double mix(double from, double to, double fraction) { return from + (to - from) * fraction; }

QPointF mix(const QPointF& from, const QPointF& to, double f)
{
    return {mix(from.x(), to.x(), f), mix(from.y(), to.y(), f)};
}

QSizeF mix(const QSizeF& from, const QSizeF& to, double f)
{
    return {mix(from.width(), to.width(), f), mix(from.height(), to.height(), f)};
}

QRectF mix(const QRectF& from, const QRectF& to, double f)
{
    return {mix(from.topLeft(), to.topLeft(), f), mix(from.size(), to.size(), f)};
}

QTransform mix(const QTransform& a, const QTransform& b, double f)
{
    return QTransform(mix(a.m11(), b.m11(), f), mix(a.m12(), b.m12(), f), mix(a.m13(), b.m13(), f),
                      mix(a.m21(), b.m21(), f), mix(a.m22(), b.m22(), f), mix(a.m23(), b.m23(), f),
                      mix(a.m31(), b.m31(), f), mix(a.m32(), b.m32(), f), mix(a.m33(), b.m33(), f));
}

// Blends all 16 entries in storage order; result starts as the identity, but every entry is
// overwritten.
QMatrix4x4 mix(const QMatrix4x4& a, const QMatrix4x4& b, double f)
{
    QMatrix4x4 result;
    const float* from = a.constData();
    const float* to = b.constData();
    float* out = result.data();
    for (int i = 0; i < 16; ++i)
        out[i] = float(mix(from[i], to[i], f));
    return result;
}
} // namespace

std::optional<QMatrix4x4> AnimationValue::toTransform3D() const
{
    if (auto matrix = get<QMatrix4x4>())
        return matrix;
    if (auto affine = get<QTransform>())
        return Transform3D::fromAffine(*affine);
    return std::nullopt;
}

std::optional<AnimationValue> AnimationValue::interpolate(const AnimationValue& from,
                                                          const AnimationValue& to, double fraction)
{
    // Equal indices guarantee that std::get<T> on to below finds the same alternative, so it never
    // throws.
    if (from.m_value.index() != to.m_value.index())
        return std::nullopt;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            return AnimationValue(mix(a, std::get<T>(to.m_value), fraction));
        },
        from.m_value);
}
