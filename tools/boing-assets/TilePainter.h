#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// Paints the sound board's button tiles: glossy rounded tiles in a few
// colours, with a soft shadow, one pixel per point.
class TilePainter {
public:
    struct Tile {
        QString name; // the resource name, e.g. "Tile Red"
        QColor color;
    };

    static const std::vector<Tile>& tiles();
    static QImage paint(const QColor& color, const QSize& size);
    static QSize tileSize() { return {70, 56}; }
};
