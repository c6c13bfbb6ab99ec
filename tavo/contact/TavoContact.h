#pragma once

#include "json/JSONValue.h"
#include "platform/contacts/Person.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class AddressBook;
class TavoURLDownload;

// An advertiser's business card from a contact ad's click response, and
// the operations that write it into the address book as an organization
// entry. An advertiser has at most one entry: writing one first removes
// every organization entry of the same name (exact, case-sensitive);
// people whose company has that name are never touched.
//
// With a picture location, addToAddressBook() writes the entry at once
// without the picture, downloads it, and writes the entry again with it.
// The picture must pass the checks of every image from outside (PNG, JPEG
// or GIF, at most Image::maximumSide in either direction, framing that fits
// its data); a failed download or a picture that fails them leaves the
// entry without one, silently. While the picture downloads the contact
// keeps itself alive.
//
// Main thread only.
class TavoContact : public std::enable_shared_from_this<TavoContact> {
public:
    // Label → text, in the order of the description.
    using LabeledTexts = QList<std::pair<QString, QString>>;
    // Label → postal address (keys as in Person::Address).
    using LabeledAddresses = QList<std::pair<QString, Person::Address>>;

    // A contact from a description (a dictionary of the click response):
    // "organization", "phonenums", "emails", "addresses", "links", "note"
    // and "image", each optional. A value of the wrong kind counts as
    // absent: texts must be strings, the four collections objects whose
    // values are strings (addresses: objects of strings); other entries are
    // left out. A description without "organization" still gives a contact.
    static std::shared_ptr<TavoContact> initWithDictionary(const JSONValue& description);
    // The first organization entry of the address book with exactly this
    // name, read back (without its picture); nothing when there is none.
    static std::shared_ptr<TavoContact> initWithAddressBookEntryForOrganization(const QString& organization);

    ~TavoContact();
    TavoContact(const TavoContact&) = delete;
    TavoContact& operator=(const TavoContact&) = delete;

    // The card's fields, each absent when the description has no usable
    // value for it.
    const std::optional<QString>& organization() const { return m_organization; }
    void setOrganization(std::optional<QString> organization) { m_organization = std::move(organization); }
    const std::optional<LabeledTexts>& phoneNumbers() const { return m_phoneNumbers; }
    void setPhoneNumbers(std::optional<LabeledTexts> phoneNumbers) { m_phoneNumbers = std::move(phoneNumbers); }
    const std::optional<LabeledTexts>& emailAddresses() const { return m_emailAddresses; }
    void setEmailAddresses(std::optional<LabeledTexts> emailAddresses) { m_emailAddresses = std::move(emailAddresses); }
    const std::optional<LabeledAddresses>& addresses() const { return m_addresses; }
    void setAddresses(std::optional<LabeledAddresses> addresses) { m_addresses = std::move(addresses); }
    const std::optional<LabeledTexts>& links() const { return m_links; }
    void setLinks(std::optional<LabeledTexts> links) { m_links = std::move(links); }
    const std::optional<QString>& note() const { return m_note; }
    void setNote(std::optional<QString> note) { m_note = std::move(note); }
    const std::optional<QString>& imageLocation() const { return m_imageLocation; }
    void setImageLocation(std::optional<QString> imageLocation) { m_imageLocation = std::move(imageLocation); }
    const std::optional<QByteArray>& image() const { return m_image; }
    void setImage(std::optional<QByteArray> image) { m_image = std::move(image); }

    // Without an organization nothing. Otherwise saveToAddressBook(), then
    // the picture's download if there is a location and no picture yet.
    void addToAddressBook();
    // Writes the entry, replacing earlier organization entries of the same
    // name; logs "Added contact NAME to the address book." once it is
    // saved. Without an organization nothing; failures are not reported.
    void saveToAddressBook();
    // Removes every organization entry named organization from book and
    // saves it, logging each removal and a failed save. The result tells
    // whether the last entry removed went (false when none matched).
    static bool deleteContact(const QString& organization, AddressBook& book);
    // deleteContact() with this contact's organization in the system's
    // address book.
    bool removeFromAddressBook();

    // Starts the picture's download unless there is no location or the
    // picture is already here.
    void downloadContactImageAndAddToAddressBook();

private:
    TavoContact() = default;

    void contactImageDownloadDidSucceed(TavoURLDownload& download);
    void contactImageDownloadDidFail(TavoURLDownload& download);
    void finishImageDownload();
    Person entry() const;

    std::optional<QString> m_organization;
    std::optional<LabeledTexts> m_phoneNumbers;
    std::optional<LabeledTexts> m_emailAddresses;
    std::optional<LabeledAddresses> m_addresses;
    std::optional<LabeledTexts> m_links;
    std::optional<QString> m_note;
    std::optional<QString> m_imageLocation;
    std::optional<QByteArray> m_image;

    std::shared_ptr<TavoURLDownload> m_imageDownload;
    // Set while the picture downloads: the contact outlives its owner until
    // the download ends.
    std::shared_ptr<TavoContact> m_selfWhileDownloading;
};
