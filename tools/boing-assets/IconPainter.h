#pragma once

#include <QImage>

// Paints the application's icon: a dark rounded square holding a 3 x 3 grid
// of the sound board's tiles, so the icon looks like the board itself.
class IconPainter {
public:
    static constexpr int size = 256;
    static QImage paint();
};
