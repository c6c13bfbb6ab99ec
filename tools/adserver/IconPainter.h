#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// Draws the icons the reference ad server hands out: the embedded browser's
// toolbar arrows and the banners' action icons. Our own simple designs,
// drawn with QPainter on transparent images.
class IconPainter {
public:
    static constexpr int browserIconSize = 24;
    static constexpr int actionIconSize = 30;

    // "back", "back_disable", "forward", "forward_disable"
    static QStringList browserIconNames();
    // "url", "app", "itunes", "call", "contact", "canvas", "video", "map"
    static QStringList actionIconNames();

    // A null image for a name not in the lists.
    static QImage browserIcon(const QString& name);
    static QImage actionIcon(const QString& name);

    static QByteArray png(const QImage& image);

private:
    static QImage blankImage(int size);
    static void drawActionGlyph(class QPainter& painter, const QString& name, double size);
};
