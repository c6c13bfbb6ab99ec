/*
 * Converts an advertiser's contact between a JSON description, the address book's Person records
 * and a TavoContact, and writes it into the address book. The helpers below read each field into
 * an optional that stays empty when the value is missing or of the wrong kind, and entry() turns
 * the fields back into an organization Person. Every write goes through saveToAddressBook, which
 * first calls deleteContact so that at most one organization entry of the name remains. A picture
 * download keeps the contact alive through m_selfWhileDownloading. When the picture decodes, the
 * entry is written a second time with it, and finishImageDownload drops the download and that
 * reference together.
 */
#include "TavoContact.h"

#include "platform/contacts/AddressBook.h"
#include "platform/graphics/Image.h"
#include "tavo/service/TavoLogCategories.h"
#include "tavo/service/TavoURLDownload.h"

namespace {

// A missing key and a value that is not a string both give nullopt, so callers cannot tell the two
// apart.
std::optional<QString> text(const JSONValue& description, QStringView key)
{
    const std::optional<JSONValue> value = description.value(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

// Walks the object's entries in their stored order and keeps only string values;
// {"work":"555","fax":7} gives the single pair ("work","555"). An object with no string values
// gives an empty list, not nullopt.
TavoContact::LabeledTexts labeledTexts(const JSONValue& dictionary)
{
    TavoContact::LabeledTexts entries;
    for (qsizetype i = 0; i < dictionary.size(); ++i) {
        if (dictionary.valueAt(i).isString())
            entries.append({dictionary.keyAt(i), dictionary.valueAt(i).toString()});
    }
    return entries;
}

// Gives nullopt only when the key is missing or its value is not an object; an object whose values
// are all non-strings gives an empty list.
std::optional<TavoContact::LabeledTexts> labeledTexts(const JSONValue& description, QStringView key)
{
    const std::optional<JSONValue> value = description.value(key);
    if (!value || !value->isObject())
        return std::nullopt;
    return labeledTexts(*value);
}

// Entries that are not objects are skipped. An address object with no string parts still yields an
// entry, with an empty Person::Address.
std::optional<TavoContact::LabeledAddresses> labeledAddresses(const JSONValue& description)
{
    const std::optional<JSONValue> value = description.value(u"addresses");
    if (!value || !value->isObject())
        return std::nullopt;
    TavoContact::LabeledAddresses entries;
    for (qsizetype i = 0; i < value->size(); ++i) {
        if (!value->valueAt(i).isObject())
            continue;
        Person::Address address;
        for (const auto& [key, part] : labeledTexts(value->valueAt(i)))
            address.insert(key, part);
        entries.append({value->keyAt(i), address});
    }
    return entries;
}

// An absent collection becomes an empty list, so entry() can assign the result unconditionally.
QList<Person::Labeled> personValues(const std::optional<TavoContact::LabeledTexts>& entries)
{
    QList<Person::Labeled> values;
    for (const auto& [label, value] : entries.value_or(TavoContact::LabeledTexts()))
        values.append({label, value});
    return values;
}

// An empty Person list becomes nullopt rather than an empty list, so a contact read back reports
// missing fields the same way as a description without them.
std::optional<TavoContact::LabeledTexts> contactValues(const QList<Person::Labeled>& values)
{
    if (values.isEmpty())
        return std::nullopt;
    TavoContact::LabeledTexts entries;
    for (const Person::Labeled& value : values)
        entries.append({value.label, value.value});
    return entries;
}

// Requires the organization kind as well as an exact, case-sensitive name, so a person whose
// company field matches is never taken for the advertiser.
bool isOrganizationNamed(const Person& person, const QString& organization)
{
    return person.kind == Person::Kind::Organization && person.organization == organization;
}

}

std::shared_ptr<TavoContact> TavoContact::initWithDictionary(const JSONValue& description)
{
    // Built with new because the constructor is private and make_shared could not reach it.
    std::shared_ptr<TavoContact> contact(new TavoContact);
    contact->m_organization = text(description, u"organization");
    contact->m_phoneNumbers = labeledTexts(description, u"phonenums");
    contact->m_emailAddresses = labeledTexts(description, u"emails");
    contact->m_addresses = labeledAddresses(description);
    contact->m_links = labeledTexts(description, u"links");
    contact->m_note = text(description, u"note");
    contact->m_imageLocation = text(description, u"image");
    return contact;
}

// Only the first matching record is read. Its imageData is not copied and no image location is
// set, so image() and imageLocation() stay empty.
std::shared_ptr<TavoContact> TavoContact::initWithAddressBookEntryForOrganization(const QString& organization)
{
    const AddressBook book;
    for (const AddressBook::Record& record : book.allPeople()) {
        const Person& person = record.person;
        if (!isOrganizationNamed(person, organization))
            continue;
        std::shared_ptr<TavoContact> contact(new TavoContact);
        contact->m_organization = organization;
        contact->m_phoneNumbers = contactValues(person.phones);
        contact->m_emailAddresses = contactValues(person.emails);
        contact->m_links = contactValues(person.urls);
        // m_addresses is engaged only when the person has addresses, which keeps the
        // empty-means-absent rule of contactValues.
        if (!person.addresses.isEmpty()) {
            contact->m_addresses.emplace();
            for (const Person::LabeledAddress& address : person.addresses)
                contact->m_addresses->append({address.label, address.address});
        }
        if (!person.note.isEmpty())
            contact->m_note = person.note;
        return contact;
    }
    return nullptr;
}

TavoContact::~TavoContact()
{
    if (m_imageDownload)
        m_imageDownload->cancel();
}

void TavoContact::addToAddressBook()
{
    // Without an organization no entry can be named or replaced, so nothing is written and no
    // picture is fetched.
    if (!m_organization)
        return;
    // The entry is written first without the picture so that it exists even if the download never
    // ends. A successful download calls this method again with m_image set; that rewrites the
    // entry and starts no second download.
    saveToAddressBook();
    if (m_imageLocation)
        downloadContactImageAndAddToAddressBook();
}

Person TavoContact::entry() const
{
    Person person;
    person.kind = Person::Kind::Organization;
    // Dereferenced without a check: saveToAddressBook, the only caller shown, tests m_organization
    // first.
    person.organization = *m_organization;
    person.phones = personValues(m_phoneNumbers);
    person.emails = personValues(m_emailAddresses);
    person.urls = personValues(m_links);
    for (const auto& [label, address] : m_addresses.value_or(LabeledAddresses()))
        person.addresses.append({label, address});
    person.note = m_note.value_or(QString());
    // Without a downloaded picture, imageData is an empty array.
    person.imageData = m_image.value_or(QByteArray());
    return person;
}

void TavoContact::saveToAddressBook()
{
    if (!m_organization)
        return;
    AddressBook book;
    // deleteContact saves its removals on its own, before the add below is saved separately.
    deleteContact(*m_organization, book);
    book.add(entry());
    // save() yields an error only when it fails, so this message is logged only after a successful
    // save.
    if (!book.save())
        qCWarning(lcTavoLanding).noquote() << QStringLiteral("Added contact %1 to the address book.").arg(*m_organization);
}

bool TavoContact::deleteContact(const QString& organization, AddressBook& book)
{
    bool removed = false;
    for (const AddressBook::Record& record : book.allPeople()) {
        if (!isOrganizationNamed(record.person, organization))
            continue;
        qCWarning(lcTavoLanding).noquote()
            << QStringLiteral("Address %1 is already in the address book.  Erasing the old entry before adding the new one.")
                   .arg(organization);
        // removed keeps only the result of the last remove call. A failed removal followed by a
        // successful one still reports true.
        removed = book.remove(record.id);
    }
    // When nothing matched, or the last remove returned false, the book is not saved here.
    if (!removed)
        return false;
    if (const std::optional<Error> error = book.save()) {
        qCWarning(lcTavoLanding).noquote()
            << QStringLiteral("Error removing old contact %1 from the address book:  %2").arg(organization, error->localizedDescription());
    }
    return removed;
}

bool TavoContact::removeFromAddressBook()
{
    if (!m_organization)
        return false;
    AddressBook book;
    return deleteContact(*m_organization, book);
}

void TavoContact::downloadContactImageAndAddToAddressBook()
{
    // Blocks a second concurrent download and a fetch after the picture has arrived; this check is
    // what stops the rewrite in addToAddressBook from downloading again.
    if (!m_imageLocation || m_image || m_imageDownload)
        return;
    m_imageDownload = TavoURLDownload::create();
    m_imageDownload->setDelegate(this);
    // The callbacks capture this without a reference; m_selfWhileDownloading, set below, is what
    // keeps the contact alive until one of them runs.
    m_imageDownload->setSuccessSelector([this](TavoURLDownload& download) { contactImageDownloadDidSucceed(download); });
    m_imageDownload->setFailureSelector([this](TavoURLDownload& download) { contactImageDownloadDidFail(download); });
    // shared_from_this needs the contact to be owned by a shared_ptr, which both factories
    // provide.
    m_selfWhileDownloading = shared_from_this();
    m_imageDownload->loadContentsOfURLAtString(*m_imageLocation);
}

void TavoContact::contactImageDownloadDidSucceed(TavoURLDownload& download)
{
    // A download without data is treated as an empty array, which does not decode and is dropped.
    const QByteArray data = download.data().value_or(QByteArray());
    // A picture from the advertiser's server is decoded only after its
    // declared format and size pass; one that does not is dropped like a
    // failed download.
    if (!Image::imageWithData(data).isNull()) {
        m_image = data;
        addToAddressBook();
    }
    finishImageDownload();
}

void TavoContact::contactImageDownloadDidFail(TavoURLDownload&)
{
    finishImageDownload();
}

void TavoContact::finishImageDownload()
{
    // The download is cancelled and released before the self reference goes, so nothing of the
    // contact is touched after it may have been destroyed.
    m_imageDownload->cancel();
    m_imageDownload.reset();
    // The last reference may be this one: the contact may end here.
    std::shared_ptr<TavoContact> keptUntilReturn = std::move(m_selfWhileDownloading);
}
