#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>

// The business cards of the server's contact ads: what a click on one
// answers under "contact" (organization, phone numbers, e-mail addresses,
// a postal address, links, a note and a picture on this server).
class ContactCard {
public:
    // The card of a contact ad, its picture at baseURL; empty for other ads.
    static QJsonObject forAd(const QString& adId, const QString& baseURL);
    // "/static/contacts/ID.png"
    static QString picturePath(const QString& adId);
    // The card's picture: the ad's initial on a round badge.
    static QImage picture(const QString& adId);
};
