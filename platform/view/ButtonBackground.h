#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QSizeF>

// Background images of the rounded buttons of alerts and action sheets: a
// rounded rectangle with a soft top-to-bottom gradient from fill and a thin
// border, drawn at the button's size.
class ButtonBackground {
public:
    static Image rounded(const QSizeF& size, const Color& fill, const Color& border, double radius);
};
