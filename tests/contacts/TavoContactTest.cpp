#include "tavo/contact/TavoContact.h"

#include "json/CJSONDeserializer.h"
#include "platform/contacts/AddressBook.h"
#include "platform/core/Log.h"
#include "service/ServiceTest.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

const QString added = QStringLiteral("Added contact Acme to the address book.");
const QString erasing =
    QStringLiteral("Address Acme is already in the address book.  Erasing the old entry before adding the new one.");

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A manual clock and fresh documents (the address book is "Contacts" in
// them), a loopback server for pictures, and the book's entries at hand.
class TavoContactTest : public ServiceTest {
protected:
    static QList<Person> people()
    {
        QList<Person> result;
        for (const AddressBook::Record& record : AddressBook().allPeople())
            result.append(record.person);
        return result;
    }
    static void addToBook(const Person& person)
    {
        AddressBook book;
        book.add(person);
        ASSERT_EQ(book.save(), std::nullopt);
    }
    static Person organization(const QString& name, const QString& note = {})
    {
        Person person;
        person.kind = Person::Kind::Organization;
        person.organization = name;
        person.note = note;
        return person;
    }
    static std::shared_ptr<TavoContact> contact(const QString& json)
    {
        return TavoContact::initWithDictionary(CJSONDeserializer::deserializer().deserializeAsDictionary(json.toUtf8()).value_or(JSONValue()));
    }
    // Adds the contact, lets go of it and waits until its picture download
    // has ended and it is gone.
    static void addAndLetGo(std::shared_ptr<TavoContact> added)
    {
        const std::weak_ptr<TavoContact> alive = added;
        added->addToAddressBook();
        added.reset();
        ASSERT_TRUE(EventLoopWait::until([&] { return alive.expired(); }));
    }

    HttpFixtureServer server;
};

// Every field reaches the entry; a value that is not text (the cell phone
// here) is left out rather than written as something else.
TEST_F(TavoContactTest, TheDescriptionBecomesOneOrganizationEntry)
{
    Log::Capture capture;
    addAndLetGo(contact(QStringLiteral(R"({"organization": "Acme", "phonenums": {"main": "555-0100", "cell": 5550102, "fax": "555-0101"},
        "emails": {"sales": "sales@acme.test"}, "links": {"home": "http://acme.test/"}, "note": "Since 1949",
        "addresses": {"work": {"Street": "1 Road", "City": "Springfield", "ZIP": "12345", "CountryCode": "us"}}})")));

    Person expected = organization(QStringLiteral("Acme"), QStringLiteral("Since 1949"));
    expected.phones = {{QStringLiteral("main"), QStringLiteral("555-0100")}, {QStringLiteral("fax"), QStringLiteral("555-0101")}};
    expected.emails = {{QStringLiteral("sales"), QStringLiteral("sales@acme.test")}};
    expected.urls = {{QStringLiteral("home"), QStringLiteral("http://acme.test/")}};
    expected.addresses = {{QStringLiteral("work"),
                           Person::Address{{Person::streetKey, QStringLiteral("1 Road")}, {Person::cityKey, QStringLiteral("Springfield")},
                            {Person::zipKey, QStringLiteral("12345")}, {Person::countryCodeKey, QStringLiteral("us")}}}};
    const QList<Person> entries = people();
    ASSERT_EQ(entries.size(), 1);
    expected.uid = entries.front().uid;
    EXPECT_EQ(entries.front(), expected);
    EXPECT_THAT(capture.messages(), ElementsAre(added));

    // Read back, the entry gives the same fields (without a picture).
    const std::shared_ptr<TavoContact> reread = TavoContact::initWithAddressBookEntryForOrganization(QStringLiteral("Acme"));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->phoneNumbers(), TavoContact::LabeledTexts({{"main", "555-0100"}, {"fax", "555-0101"}}));
    EXPECT_EQ(reread->note(), QStringLiteral("Since 1949"));
    ASSERT_TRUE(reread->addresses());
    EXPECT_EQ(reread->addresses()->value(0).second, expected.addresses.front().address);
    EXPECT_FALSE(TavoContact::initWithAddressBookEntryForOrganization(QStringLiteral("acme")));
}

TEST_F(TavoContactTest, AddingTwiceLeavesOneEntry)
{
    Log::Capture capture;
    addAndLetGo(contact(QStringLiteral(R"({"organization": "Acme", "note": "first"})")));
    addAndLetGo(contact(QStringLiteral(R"({"organization": "Acme", "note": "second"})")));
    EXPECT_THAT(people(), ElementsAre(Field(&Person::note, QStringLiteral("second"))));
    EXPECT_THAT(capture.messages(), ElementsAre(added, erasing, added));
}

// Earlier organization entries of the same name go, however many; a person
// working there, and an organization whose name differs in case, stay.
TEST_F(TavoContactTest, OnlyOrganizationEntriesOfTheSameNameAreReplaced)
{
    Person employee;
    employee.firstName = QStringLiteral("Wile");
    employee.organization = QStringLiteral("Acme");
    addToBook(employee);
    addToBook(organization(QStringLiteral("Acme"), QStringLiteral("old 1")));
    addToBook(organization(QStringLiteral("Acme"), QStringLiteral("old 2")));
    addToBook(organization(QStringLiteral("ACME"), QStringLiteral("other")));

    Log::Capture capture;
    addAndLetGo(contact(QStringLiteral(R"({"organization": "Acme", "note": "new"})")));
    EXPECT_THAT(people(), UnorderedElementsAre(Field(&Person::firstName, QStringLiteral("Wile")),
                                               Field(&Person::note, QStringLiteral("new")),
                                               Field(&Person::note, QStringLiteral("other"))));
    EXPECT_THAT(capture.messages(), ElementsAre(erasing, erasing, added));
    EXPECT_TRUE(TavoContact::initWithDictionary(JSONValue::object({{"organization", "ACME"}}))->removeFromAddressBook());
    EXPECT_FALSE(TavoContact::initWithDictionary(JSONValue::object({{"organization", "ACME"}}))->removeFromAddressBook());
    EXPECT_EQ(people().size(), 2);
}

// A removal that cannot be saved is logged with the book's error; the
// result still tells that the entry left the book.
TEST_F(TavoContactTest, AFailedRemovalIsLogged)
{
    addToBook(organization(QStringLiteral("Acme")));
    AddressBook book;
    const QString path = QDir(book.directory()).filePath(book.allPeople().front().id);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/blocker"))); // a folder in its place cannot be deleted as a file

    Log::Capture capture;
    EXPECT_TRUE(TavoContact::deleteContact(QStringLiteral("Acme"), book));
    EXPECT_THAT(capture.messages(),
                ElementsAre(erasing, QStringLiteral("Error removing old contact Acme from the address book:  Address book: cannot delete ") + path));
}

// Without a usable organization nothing is written, nothing fetched and
// nothing logged.
TEST_F(TavoContactTest, NoOrganizationAddsNothing)
{
    server.route("/logo.png", HttpFixtureServer::Reply(200, pngBytes()));
    const QString image = server.url("/logo.png");
    const QString descriptions[] = {
        QStringLiteral(R"({"phonenums": {"main": "555"}, "image": "%1"})").arg(image),
        QStringLiteral(R"({"organization": 42, "image": "%1"})").arg(image),
        QStringLiteral(R"({"organization": null})"),
    };
    Log::Capture capture;
    for (const QString& description : descriptions)
        addAndLetGo(contact(description));
    EXPECT_THAT(people(), IsEmpty());
    EXPECT_FALSE(QFile::exists(AddressBook::systemDirectory()));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST_F(TavoContactTest, APictureIsAddedWithASecondWrite)
{
    const QByteArray picture = pngBytes();
    server.route("/logo.png", HttpFixtureServer::Reply(200, picture));
    Log::Capture capture;
    addAndLetGo(contact(QStringLiteral(R"({"organization": "Acme", "image": "%1"})").arg(server.url("/logo.png"))));
    EXPECT_THAT(people(), ElementsAre(Field(&Person::imageData, picture)));
    EXPECT_THAT(capture.messages(), ElementsAre(added, erasing, added));
    EXPECT_EQ(server.requestCount(), 1u);
}

// A picture that does not arrive, or that is not a picture the image checks
// accept, leaves the entry of the first write: no picture, nothing logged.
TEST_F(TavoContactTest, AFailedOrHostilePictureLeavesTheEntryWithoutOne)
{
    QFile gigapixels(QStringLiteral(TAVO_SOURCE_DIR "/fuzz/image_data/seeds/declares-gigapixels.png"));
    ASSERT_TRUE(gigapixels.open(QIODevice::ReadOnly));
    const struct {
        int line;
        HttpFixtureServer::Reply reply;
    } rows[] = {
        {__LINE__, HttpFixtureServer::Reply(404, pngBytes())},           // the server refuses
        {__LINE__, HttpFixtureServer::Reply(200, pngBytes()).droppedAfter(10)}, // the connection breaks
        {__LINE__, HttpFixtureServer::Reply(200, gigapixels.readAll())},  // declares a size beyond the limit
        {__LINE__, HttpFixtureServer::Reply(200, "<html>not a picture</html>")},
        {__LINE__, HttpFixtureServer::Reply(200, pngBytes().left(40))},   // cut short
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string path = "/picture" + std::to_string(row.line);
        server.route(path, row.reply);
        {
            Log::Capture capture;
            addAndLetGo(contact(QStringLiteral(R"({"organization": "Acme", "image": "%1"})").arg(server.url(path))));
            EXPECT_THAT(capture.messages(), ElementsAre(added));
        }
        EXPECT_THAT(people(), ElementsAre(Field(&Person::imageData, QByteArray())));
        AddressBook book;
        TavoContact::deleteContact(QStringLiteral("Acme"), book);
    }
}

} // namespace
