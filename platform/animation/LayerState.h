#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>

#include <optional>

// The animatable properties of a layer: its model values, or what is shown
// at a moment (the presentation) once animations have been applied.
struct LayerState {
    // A flip in progress: which way it turns and how far (0 to 1; the old
    // content shows for the first half, the new content for the second).
    struct Flip {
        enum class Direction { FromLeft, FromRight };
        Direction direction = Direction::FromRight;
        double progress = 0;
        bool operator==(const Flip&) const = default;
    };

    QPointF position;              // where the anchor point sits in the parent
    QRectF bounds;                 // the layer's own coordinate space
    QPointF anchorPoint{0.5, 0.5}; // in unit coordinates of the bounds
    QMatrix4x4 transform;          // about the anchor point
    double opacity = 1;
    double zPosition = 0;
    double cornerRadius = 0;
    std::optional<Flip> flip;

    bool operator==(const LayerState&) const = default;

    // This state with every value that cannot be shown (not finite, opacity
    // outside [0, 1], a negative size or radius, coordinates far beyond any
    // screen) replaced by the fallback's value or clamped.
    LayerState sanitized(const LayerState& fallback) const;
};
