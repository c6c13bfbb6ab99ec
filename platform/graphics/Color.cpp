/*
 * Keeps colour components as doubles clamped to the range 0 to 1, with each factory here
 * funnelling through colorWithRed, and converts to QColor only when painting.
 */
#include "Color.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
double clampedComponent(double value)
{
    // NaN becomes 0 instead of reaching clamp; e.g. 1.7 gives 1 and -0.2 gives 0.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}
}

Color Color::colorWithRed(double red, double green, double blue, double alpha)
{
    Color color;
    color.m_red = clampedComponent(red);
    color.m_green = clampedComponent(green);
    color.m_blue = clampedComponent(blue);
    color.m_alpha = clampedComponent(alpha);
    return color;
}

Color Color::colorWithWhite(double white, double alpha)
{
    return colorWithRed(white, white, white, alpha);
}

Color Color::fromQColor(const QColor& color)
{
    return colorWithRed(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

Color Color::colorWithAlphaComponent(double alpha) const
{
    return colorWithRed(m_red, m_green, m_blue, alpha);
}

QColor Color::qColor() const
{
    // Components narrow to float for QColor.
    return QColor::fromRgbF(float(m_red), float(m_green), float(m_blue), float(m_alpha));
}

void Color::setFill(QPainter& painter) const
{
    painter.setBrush(qColor());
}

void Color::setStroke(QPainter& painter) const
{
    // Copying the current pen keeps its width and style.
    QPen pen = painter.pen();
    pen.setColor(qColor());
    painter.setPen(pen);
}

void Color::set(QPainter& painter) const
{
    setFill(painter);
    setStroke(painter);
}
