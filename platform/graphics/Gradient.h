#pragma once

#include "Color.h"

#include <QFlags>
#include <QPointF>

#include <vector>

class QPainter;

// A colour ramp of colours at locations from 0 to 1, drawn along an axis.
class Gradient {
public:
    enum DrawingOption {
        DrawsBeforeStartLocation = 1 << 0,
        DrawsAfterEndLocation = 1 << 1,
    };
    Q_DECLARE_FLAGS(DrawingOptions, DrawingOption)

    // Locations default to evenly spaced ones; missing or extra locations
    // are treated the same way.
    explicit Gradient(std::vector<Color> colors, std::vector<double> locations = {});

    // Fills the painter's clip area between the lines through start and end
    // at right angles to the axis; the options extend the first colour
    // before start and the last colour past end.
    void drawLinear(QPainter& painter, const QPointF& start, const QPointF& end,
                    DrawingOptions options = {}) const;

private:
    std::vector<Color> m_colors;
    std::vector<double> m_locations;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Gradient::DrawingOptions)
