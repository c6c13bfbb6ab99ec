/*
 * Holds the reference server's fixed list of ads, built in the constructor, and answers lookups by
 * id. The list order is the rotation order, which AdRoutes walks with its serial number.
 * rotateOnly narrows and reorders that list. The test ad lives outside the list: find falls back
 * to it for the id "test", and testAd builds it on demand for any action.
 */
#include "AdCatalog.h"

#include "IconPainter.h"

#include <algorithm>

AdCatalog::AdCatalog()
{
    // Each entry follows the field order of Ad: id, kind, text, action, icon name, title, target,
    // colour, accent, glyph and, for the search ad only, the placeholder; an empty {} leaves that
    // string field empty.
    m_ads = {
        {QStringLiteral("boing-pro"), Kind::Text, QStringLiteral("Boing Pro: 200 more sounds"), QStringLiteral("app"),
         {}, QStringLiteral("Boing Pro"), QStringLiteral("boing-pro"), QColor(232, 96, 28), QColor(255, 196, 0),
         Glyph::Speaker},
        {QStringLiteral("rich-beat"), Kind::Rich, QStringLiteral("Drum Kit Live: tap out a beat"),
         QStringLiteral("url"), {}, QStringLiteral("Drum Kit Live"), {}, QColor(40, 60, 160), QColor(90, 190, 255),
         Glyph::Drum},
        {QStringLiteral("drum-kit"), Kind::Banner, QStringLiteral("Drum Kit Deluxe: tap out a beat"),
         QStringLiteral("itunes"), {}, QStringLiteral("Drum Kit Deluxe"), QStringLiteral("drum-kit-deluxe"),
         QColor(40, 60, 160), QColor(90, 190, 255), Glyph::Drum},
        {QStringLiteral("sound-tips"), Kind::Text, QStringLiteral("Ten tricks for a louder boing"),
         QStringLiteral("url"), {}, QStringLiteral("Sound tips"), {}, QColor(30, 150, 90), QColor(170, 230, 120),
         Glyph::Note},
        {QStringLiteral("tell-a-friend"), Kind::Text, QStringLiteral("Send your best boing to a friend"),
         QStringLiteral("mailto"), QStringLiteral("contact"), QStringLiteral("Tell a friend"),
         QStringLiteral("mailto:?subject=Boing&body=Try%20the%20Boing%20sound%20board!"), QColor(150, 60, 170),
         QColor(240, 150, 230), Glyph::Bubble},
        {QStringLiteral("whoopee-pack"), Kind::Banner, QStringLiteral("Whoopee! The party sound pack"),
         QStringLiteral("url"), {}, QStringLiteral("Party pack"), {}, QColor(200, 30, 80), QColor(255, 140, 90),
         Glyph::Bubble},
        {QStringLiteral("sound-of-the-day"), Kind::Text, QStringLiteral("Sound of the day by text message"),
         QStringLiteral("sms"), QStringLiteral("call"), QStringLiteral("Sound of the day"),
         QStringLiteral("sms:5550123"), QColor(20, 120, 160), QColor(120, 220, 230), Glyph::Note},
        // Canvas ads; the second title shows that quotes and markup reach the page as text.
        {QStringLiteral("beat-box"), Kind::Text, QStringLiteral("Beat Box: play it right here"),
         QStringLiteral("canvas"), {}, QStringLiteral("Beat Box"), {}, QColor(60, 40, 120), QColor(255, 210, 60),
         Glyph::Drum},
        {QStringLiteral("kazoo-koncert"), Kind::Text, QStringLiteral("The Kazoo Koncert: tickets inside"),
         QStringLiteral("canvas"), {}, QStringLiteral("Kazoo \"Koncert\" </script> tonight"), {}, QColor(0, 110, 110),
         QColor(250, 160, 200), Glyph::Bubble},
        {QStringLiteral("drum-lessons"), Kind::Text, QStringLiteral("Drum lessons: call for a free first beat"),
         QStringLiteral("call"), {}, QStringLiteral("Drum lessons"), QStringLiteral("tel:5550142"),
         QColor(110, 70, 30), QColor(240, 190, 110), Glyph::Drum},
        {QStringLiteral("boing-studio"), Kind::Text, QStringLiteral("Boing Sound Studio: add us to your contacts"),
         QStringLiteral("contact"), {}, QStringLiteral("Boing Sound Studio"), {}, QColor(60, 60, 140),
         QColor(230, 120, 30), Glyph::Speaker},
        {QStringLiteral("boing-hotline"), Kind::Text, QStringLiteral("The Boing hotline: hear a new sound daily"),
         QStringLiteral("call"), {}, QStringLiteral("Boing hotline"), QStringLiteral("tel://5550199"),
         QColor(20, 110, 70), QColor(150, 230, 170), Glyph::Bubble},
        {QStringLiteral("sound-search"), Kind::Search, QStringLiteral("Search 10,000 free sounds"),
         QStringLiteral("url"), {}, QStringLiteral("Sound search"), {}, QColor(60, 110, 200), QColor(150, 200, 255),
         Glyph::Note, QStringLiteral("Find a sound: drum, bell...")},
        {QStringLiteral("rich-packs"), Kind::Rich, QStringLiteral("Sound packs: swipe for more"),
         QStringLiteral("url"), {}, QStringLiteral("Sound packs"), {}, QColor(232, 96, 28), QColor(255, 196, 0),
         Glyph::Speaker},
        {QStringLiteral("rich-spark"), Kind::Rich, QStringLiteral("Boing Sparkle: sounds that shine"),
         QStringLiteral("url"), {}, QStringLiteral("Boing Sparkle"), {}, QColor(200, 140, 0), QColor(255, 230, 120),
         Glyph::Note},
    };
}

std::optional<AdCatalog::Ad> AdCatalog::find(const QString& id) const
{
    // A linear scan in rotation order; after rotateOnly, ads dropped from the rotation are no
    // longer found here.
    for (const Ad& ad : m_ads) {
        if (ad.id == id)
            return ad;
    }
    // The test ad is not in the list, so it is matched last. It is built with the default action,
    // "url".
    if (id == QLatin1String("test"))
        return testAd(QString());
    return std::nullopt;
}

bool AdCatalog::rotateOnly(const QStringList& ids)
{
    // The result is built on the side, so a failure part way through leaves m_ads untouched.
    QList<Ad> kept;
    for (const QString& id : ids) {
        // Each search runs over the old m_ads, which is only replaced after the loop. A repeated
        // id is appended each time, so ["drum-kit", "drum-kit", "boing-pro"] gives a three-slot
        // rotation that shows drum-kit twice in a row.
        const auto found = std::find_if(m_ads.begin(), m_ads.end(), [&id](const Ad& ad) { return ad.id == id; });
        if (found == m_ads.end())
            return false;
        kept.append(*found);
    }
    // Only an empty ids list reaches this check, since any unknown id has already returned.
    // AdRoutes takes its serial modulo the list size, so the list must never become empty.
    if (kept.isEmpty())
        return false;
    m_ads = kept;
    return true;
}

AdCatalog::Ad AdCatalog::testAd(const QString& action)
{
    // An empty action becomes "url"; any other action is kept, so testAd("sms") keeps "sms".
    const QString testAction = action.isEmpty() ? QStringLiteral("url") : action;
    // The icon name stays empty when the server has an icon for the action. Otherwise it falls
    // back to the "url" icon.
    Ad ad{QStringLiteral("test"), Kind::Text, QStringLiteral("Test ad: your Boing banner shows here"), testAction,
          hasIcon(testAction) ? QString() : QStringLiteral("url"), QStringLiteral("Test ad"), {},
          QColor(90, 90, 90), QColor(200, 200, 200), Glyph::Speaker};
    // Store actions get the store id of boing-pro, and call, sms and mailto get a complete URL of
    // that scheme. Every other action, "url" included, keeps an empty target.
    if (testAction == QLatin1String("app") || testAction == QLatin1String("itunes"))
        ad.target = QStringLiteral("boing-pro");
    else if (testAction == QLatin1String("call"))
        ad.target = QStringLiteral("tel:5550100");
    else if (testAction == QLatin1String("sms"))
        ad.target = QStringLiteral("sms:5550100");
    else if (testAction == QLatin1String("mailto"))
        ad.target = QStringLiteral("mailto:?subject=Boing&body=A%20test%20ad");
    return ad;
}

bool AdCatalog::hasIcon(const QString& name)
{
    // Looks the name up among IconPainter's action icon names, so the answer follows that list and
    // not the catalog.
    return IconPainter::actionIconNames().contains(name);
}
