#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One entry of the address book: a person or an organization with its
// names, labelled phone numbers, e-mail addresses, postal addresses and web
// addresses, a note and a picture. A plain value; the AddressBook stores it.
struct Person {
    enum class Kind { Person, Organization };

    // A value with the label it is shown under ("work", "main", any text).
    struct Labeled {
        QString label;
        QString value;
        bool operator==(const Labeled&) const = default;
    };

    // A postal address: the address keys below mapped to their text. Other
    // keys are not stored.
    using Address = QMap<QString, QString>;
    struct LabeledAddress {
        QString label;
        Address address;
        bool operator==(const LabeledAddress&) const = default;
    };

    static inline const QString streetKey = QStringLiteral("Street");
    static inline const QString cityKey = QStringLiteral("City");
    static inline const QString stateKey = QStringLiteral("State");
    static inline const QString zipKey = QStringLiteral("ZIP");
    static inline const QString countryKey = QStringLiteral("Country");
    static inline const QString countryCodeKey = QStringLiteral("CountryCode");

    // The entry's unique identifier; the address book gives a new entry one.
    QString uid;
    Kind kind = Kind::Person;
    QString firstName;
    QString lastName;
    QString organization;
    QList<Labeled> phones;
    QList<Labeled> emails;
    QList<LabeledAddress> addresses;
    QList<Labeled> urls;
    QString note;
    // The picture's file bytes (PNG, JPEG or GIF); empty for none.
    QByteArray imageData;

    // The name shown for the entry: the organization's, or the person's
    // first and last name (the organization when both are empty).
    QString displayName() const;

    bool operator==(const Person&) const = default;
};
