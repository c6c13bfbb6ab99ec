#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The ads of the reference ad server: its own friendly content for a sound
// board application. Served in turn, so that each refresh shows the next.
class AdCatalog {
public:
    enum class Kind { Text, Banner, Search, Rich }; // Rich: a markup of RichGallery
    enum class Glyph { Speaker, Drum, Note, Bubble };

    struct Ad {
        QString id;
        Kind kind = Kind::Text;
        QString text;
        QString action;   // "url", "app", "itunes", "sms", "mailto", ...
        QString iconName; // the action icon; empty: named after the action
        QString title;    // the canvas title ("8")
        // Store actions: the application's id in the store. "url": empty
        // (a landing page of this server). Other schemes: the complete URL.
        QString target;
        QColor colour;
        QColor accent;
        Glyph glyph = Glyph::Speaker;
        // Search ads: the search bar's placeholder.
        QString placeholder;
    };

    AdCatalog();

    const QList<Ad>& ads() const { return m_ads; }
    // Keeps only these ads in the rotation, in this order; false, changing
    // nothing, when the list is empty or names an ad the catalog lacks.
    bool rotateOnly(const QStringList& ids);
    std::optional<Ad> find(const QString& id) const;
    // The ad served for a test request, with the action asked for ("url"
    // when none).
    static Ad testAd(const QString& action);
    // Whether the server has an action icon of that name.
    static bool hasIcon(const QString& name);

private:
    QList<Ad> m_ads;
};
