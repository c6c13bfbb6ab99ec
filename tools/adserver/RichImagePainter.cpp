/*
 * Draws the gallery pictures by name. Drum, speaker, note and bubble go through
 * AdImagePainter::tileImage with an Ad that carries only a glyph and two colours. Star and spark
 * are drawn here as star polygons on transparent square images. Any other name gives a null image.
 */
#include "RichImagePainter.h"

#include "AdImagePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

AdCatalog::Ad tileAd(AdCatalog::Glyph glyph, QColor colour, QColor accent)
{
    // Only glyph and colours are set; every other field keeps its default.
    AdCatalog::Ad ad;
    ad.glyph = glyph;
    ad.colour = colour;
    ad.accent = accent;
    return ad;
}

// A star of points tips around centre, radii outer and inner.
QPainterPath starPath(QPointF centre, int points, double outer, double inner)
{
    QPainterPath path;
    // Makes 2 × points corners that alternate between outer and inner radius, so 5 points give 10
    // corners.
    for (int i = 0; i < points * 2; ++i) {
        // The first corner is at -90°, straight up because y grows downward. Each step is
        // 180°/points, which is 36° for 5 points: the tips sit at -90°, -18° and 54°, and the
        // inner corners at -54°, 18° and 90°.
        const double angle = -M_PI / 2 + i * M_PI / points;
        const double radius = i % 2 == 0 ? outer : inner;
        const QPointF corner(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

QImage transparentImage(int size)
{
    // Premultiplied ARGB filled with transparent, so everything outside the drawn shape stays
    // see-through in the PNG.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage RichImagePainter::picture(const QString& name)
{
    if (name == QLatin1String("drum"))
        return AdImagePainter::tileImage(tileAd(AdCatalog::Glyph::Drum, QColor(40, 60, 160), QColor(90, 190, 255)));
    if (name == QLatin1String("speaker"))
        return AdImagePainter::tileImage(tileAd(AdCatalog::Glyph::Speaker, QColor(232, 96, 28), QColor(255, 196, 0)));
    if (name == QLatin1String("note"))
        return AdImagePainter::tileImage(tileAd(AdCatalog::Glyph::Note, QColor(30, 150, 90), QColor(170, 230, 120)));
    if (name == QLatin1String("bubble"))
        return AdImagePainter::tileImage(tileAd(AdCatalog::Glyph::Bubble, QColor(150, 60, 170), QColor(240, 150, 230)));
    if (name == QLatin1String("star"))
        return star();
    if (name == QLatin1String("spark"))
        return spark();
    return {};
}

QImage RichImagePainter::star()
{
    QImage image = transparentImage(starSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centre (12, 13) for starSize 24. The top tip reaches y 13 − 11.52 = 1.48, and the lower tips
    // reach only 13 + 11.52·sin 54° ≈ 22.3, so the one-pixel drop balances the star vertically.
    const QPointF centre(starSize / 2.0, starSize / 2.0 + 1);
    painter.setPen(QPen(QColor(160, 90, 0), 1));
    painter.setBrush(QColor(255, 205, 40));
    // The outer radius is 0.48 × 24 = 11.52 and the inner is 0.2 × 24 = 4.8.
    painter.drawPath(starPath(centre, 5, starSize * 0.48, starSize * 0.2));
    return image;
}

QImage RichImagePainter::spark()
{
    QImage image = transparentImage(sparkSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(sparkSize / 2.0, sparkSize / 2.0);
    // The gradient radius of 16 equals the spark's outer radius (0.5 × 32), so the tips end in
    // orange and the centre is white; the inner radius is 3.84.
    QRadialGradient glow(centre, sparkSize / 2.0);
    glow.setColorAt(0, QColor(255, 255, 255));
    glow.setColorAt(0.5, QColor(255, 230, 120));
    glow.setColorAt(1, QColor(255, 160, 0));
    // No pen, so only the gradient fill is drawn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawPath(starPath(centre, 4, sparkSize * 0.5, sparkSize * 0.12));
    return image;
}
