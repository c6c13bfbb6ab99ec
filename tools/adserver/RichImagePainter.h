#pragma once

#include <QImage>
#include <QString>

// Draws the pictures of the rich-ad gallery: glyph tiles like the text ads'
// (drum, speaker, note, bubble) and two shapes on transparent ground (a
// five-pointed star and a four-pointed spark). Text needs no font here, but
// draw on the main thread as the other painters.
class RichImagePainter {
public:
    static constexpr int starSize = 24;
    static constexpr int sparkSize = 32;

    // A null image for a name that RichGallery::pictureNames() lacks.
    static QImage picture(const QString& name);

private:
    static QImage star();
    static QImage spark();
};
