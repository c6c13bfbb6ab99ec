#pragma once

#include "AdCatalog.h"

#include <QImage>

class QPainter;
class QRectF;

// Draws the pictures of the reference ad server's ads: the square image of
// a text ad (shown in the banner's bevelled tile) and the full-width image
// of a banner ad, with its text. Our own designs, drawn with QPainter.
// Text needs a QGuiApplication (fonts); draw on the main thread.
class AdImagePainter {
public:
    static constexpr int tileSize = 38;
    static constexpr int bannerWidth = 320;
    static constexpr int bannerHeight = 44;

    static QImage tileImage(const AdCatalog::Ad& ad);
    static QImage bannerImage(const AdCatalog::Ad& ad);

private:
    static void drawGlyph(QPainter& painter, AdCatalog::Glyph glyph, const QRectF& box);
};
