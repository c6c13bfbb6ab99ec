/*
 * Supplies the JSON business card and the badge picture for the server's single contact ad.
 * forAd() links the card's picture to picturePath(), the path under which the picture can be
 * fetched from this server, and picture() draws it.
 */
#include "ContactCard.h"

#include <QPainter>

namespace {

const QString studioId = QStringLiteral("boing-studio");

} // namespace

QJsonObject ContactCard::forAd(const QString& adId, const QString& baseURL)
{
    // Every other id gets an empty object, which callers treat as no card.
    if (adId != studioId)
        return {};
    // The home link and the image are absolute URLs built on baseURL, so they follow the address
    // the client used.
    return {
        {QStringLiteral("organization"), QStringLiteral("Boing Sound Studio")},
        {QStringLiteral("phonenums"),
         QJsonObject{{QStringLiteral("work"), QStringLiteral("+1-555-0150")},
                     {QStringLiteral("fax"), QStringLiteral("+1-555-0151")}}},
        {QStringLiteral("emails"), QJsonObject{{QStringLiteral("work"), QStringLiteral("studio@boing.example")}}},
        {QStringLiteral("addresses"),
         QJsonObject{{QStringLiteral("work"),
                      QJsonObject{{QStringLiteral("Street"), QStringLiteral("12 Echo Lane")},
                                  {QStringLiteral("City"), QStringLiteral("Springfield")},
                                  {QStringLiteral("State"), QStringLiteral("OR")},
                                  {QStringLiteral("ZIP"), QStringLiteral("97403")},
                                  {QStringLiteral("Country"), QStringLiteral("United States")},
                                  {QStringLiteral("CountryCode"), QStringLiteral("us")}}}}},
        {QStringLiteral("links"), QJsonObject{{QStringLiteral("home"), baseURL + QStringLiteral("/landing/boing-studio")}}},
        {QStringLiteral("note"), QStringLiteral("Record your own boings. Open every day from 9 to 5.")},
        {QStringLiteral("image"), baseURL + picturePath(adId)},
    };
}

QString ContactCard::picturePath(const QString& adId)
{
    // For id "a1" this gives "/static/contacts/a1.png".
    return QStringLiteral("/static/contacts/%1.png").arg(adId);
}

QImage ContactCard::picture(const QString& adId)
{
    // A 96 by 96 image, cleared to transparent so only the badge shows.
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 120, 30));
    painter.setPen(Qt::NoPen);
    // The 2-pixel inset keeps the antialiased edge of the circle inside the image.
    painter.drawEllipse(image.rect().adjusted(2, 2, -2, -2));
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    // The first character, upper-cased and centred; an empty id draws no letter.
    painter.drawText(image.rect(), Qt::AlignCenter, adId.left(1).toUpper());
    return image;
}
