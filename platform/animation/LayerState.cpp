/*
 * Implements LayerState::sanitized, which copies the state and repairs each field on its own.
 * Non-finite numbers take the fallback's value, coordinates are clamped to plus or minus
 * coordinateLimit, sizes and the corner radius become non-negative, opacity is kept in [0, 1], and
 * a flip with unusable progress is dropped.
 */
#include "LayerState.h"

#include <algorithm>
#include <cmath>

namespace {
// Far beyond any screen, small enough that the scene's index stays sane.
constexpr double coordinateLimit = 1e6;

bool usable(double value) { return std::isfinite(value); }

// A finite value is clamped into range, so 2e7 becomes 1e6 and -3 stays -3. NaN or infinity
// returns the fallback as given, and the fallback is not clamped.
double coordinate(double value, double fallback)
{
    return usable(value) ? std::clamp(value, -coordinateLimit, coordinateLimit) : fallback;
}

QPointF point(const QPointF& value, const QPointF& fallback)
{
    return {coordinate(value.x(), fallback.x()), coordinate(value.y(), fallback.y())};
}

// The matrix counts as usable only if all 16 floats are finite and within the limit. A single bad
// entry makes the caller replace the whole transform, not just that entry.
bool usable(const QMatrix4x4& matrix)
{
    const float* data = matrix.constData();
    return std::all_of(data, data + 16,
                       [](float v) { return std::isfinite(v) && std::abs(v) <= coordinateLimit; });
}
} // namespace

LayerState LayerState::sanitized(const LayerState& fallback) const
{
    LayerState s = *this;
    s.position = point(position, fallback.position);
    s.anchorPoint = point(anchorPoint, fallback.anchorPoint);
    // Origin and size are repaired separately and then rebuilt, so a width of -5 gives a
    // zero-width rect at the repaired origin.
    const QPointF origin = point(bounds.topLeft(), fallback.bounds.topLeft());
    const double width = coordinate(bounds.width(), fallback.bounds.width());
    const double height = coordinate(bounds.height(), fallback.bounds.height());
    s.bounds = QRectF(origin, QSizeF(std::max(width, 0.0), std::max(height, 0.0)));
    if (!usable(transform))
        s.transform = fallback.transform;
    s.opacity = usable(opacity) ? std::clamp(opacity, 0.0, 1.0) : fallback.opacity;
    s.zPosition = coordinate(zPosition, fallback.zPosition);
    s.cornerRadius = usable(cornerRadius) ? std::clamp(cornerRadius, 0.0, coordinateLimit)
                                          : fallback.cornerRadius;
    // A flip whose progress is NaN or infinite is dropped rather than taking the fallback's flip.
    // A usable progress is then clamped to [0, 1].
    if (s.flip && !usable(s.flip->progress))
        s.flip.reset();
    if (s.flip)
        s.flip->progress = std::clamp(s.flip->progress, 0.0, 1.0);
    return s;
}
