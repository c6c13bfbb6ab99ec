/*
 * Builds a Qt linear gradient from the stored colours and locations on each draw, then paints it
 * in a frame turned so that the axis runs along x. The constructor settles the locations once: one
 * per colour, clamped to 0..1. drawLinear can then pair them with the colours by index.
 */
#include "Gradient.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {
// Far enough to cover any clip area in points.
constexpr double farAway = 1e6;
}

Gradient::Gradient(std::vector<Color> colors, std::vector<double> locations)
    : m_colors(std::move(colors))
    , m_locations(std::move(locations))
{
    if (m_locations.size() != m_colors.size()) {
        m_locations.clear();
        const std::size_t count = m_colors.size();
        for (std::size_t i = 0; i < count; ++i)
            m_locations.push_back(count > 1 ? double(i) / double(count - 1) : 0.0);
    }
    for (double& location : m_locations)
        location = std::clamp(location, 0.0, 1.0);
}

void Gradient::drawLinear(QPainter& painter, const QPointF& start, const QPointF& end, DrawingOptions options) const
{
    const QLineF axis(start, end);
    if (m_colors.empty() || axis.length() <= 0)
        return;
    QLinearGradient ramp(QPointF(0, 0), QPointF(axis.length(), 0));
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        ramp.setColorAt(m_locations[i], m_colors[i].qColor());
    ramp.setSpread(QGradient::PadSpread);

    // Work in a frame where the axis runs along x from 0 to its length.
    painter.save();
    painter.translate(start);
    // QLineF::angle counts degrees counterclockwise on a y-down screen, so rotating by its
    // negative turns the x axis onto start→end.
    painter.rotate(-axis.angle());
    const double left = options & DrawsBeforeStartLocation ? -farAway : 0;
    const double right = options & DrawsAfterEndLocation ? axis.length() + farAway : axis.length();
    painter.fillRect(QRectF(QPointF(left, -farAway), QPointF(right, farAway)), ramp);
    painter.restore();
}
