#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The reference ad server's rich ads: markups written as JSON files
// (static/rich/NAME.json, compiled in) that together use every element type,
// the paged presentation, every animation key, value type, timing curve and
// fill mode. Their pictures are drawn by RichImagePainter and named in the
// markups as "{base}/static/iphone/rich/img/NAME.png"; "{base}" becomes the
// address the request was sent to. Safe from any thread.
class RichGallery {
public:
    // The gallery's ad ids, in the order of the gallery's rotation.
    static QStringList names();
    // The markup of an ad with its pictures on baseURL; nothing for an
    // unknown id.
    static std::optional<QJsonObject> markup(const QString& id, const QString& baseURL);
    // The names of the pictures the markups use.
    static QStringList pictureNames();
};
