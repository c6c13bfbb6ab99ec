#include "platform/contacts/AddressBook.h"
#include "platform/contacts/VCard.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QBuffer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Failures show the entry as its card.
void PrintTo(const Person& person, std::ostream* out)
{
    *out << VCard::write(person).toStdString();
}

namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Person organization(const QString& name)
{
    Person person;
    person.kind = Person::Kind::Organization;
    person.organization = name;
    return person;
}

// A person whose every field holds text that a careless writer or reader
// would break: separators, escapes, line breaks, quotes, non-ASCII, and
// lines far past the fold width with multi-byte characters at the folds.
Person awkwardPerson()
{
    const QString longText = QStringLiteral("Ünïcødé ÿ 日本語 🎺 ").repeated(12);
    Person person;
    person.uid = QStringLiteral("awkward-1");
    person.firstName = QStringLiteral("Jean, the; \\first\\");
    person.lastName = QStringLiteral("Müller-Łukasz 张");
    person.organization = QStringLiteral("Smith; Sons, Ltd. \\ Co");
    person.phones = {{QStringLiteral("work"), QStringLiteral("+1 (555) 010-0000")},
                     {QStringLiteral("Head; Office: \"main\", ^1"), QStringLiteral("555;ext=2,3")}};
    person.emails = {{QString(), QStringLiteral("a,b;c@example.org")}, {QStringLiteral("line\nbreak"), QStringLiteral("x@y.z")}};
    person.addresses = {{QStringLiteral("home"),
                         Person::Address{{Person::streetKey, QStringLiteral("1 Main St.\nApt 4; rear, left")},
                          {Person::cityKey, QStringLiteral("Zürich")},
                          {Person::stateKey, QStringLiteral("ZH")},
                          {Person::zipKey, QStringLiteral("8001")},
                          {Person::countryKey, QStringLiteral("Switzerland")},
                          {Person::countryCodeKey, QStringLiteral("ch;\"x\"")}}}};
    person.urls = {{QStringLiteral("home"), QStringLiteral("http://example.org/a,b;c?d=e\\f")}};
    person.note = QStringLiteral("Line one\nLine two\r\nThree, with; everything \\n literal\n") + longText;
    person.imageData = pngBytes();
    return person;
}

class AddressBookTest : public testing::Test {
protected:
    QString folder() const { return m_root.filePath(QStringLiteral("Contacts")); }
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QList<Person> people(const AddressBook& book)
    {
        QList<Person> result;
        for (const AddressBook::Record& record : book.allPeople())
            result.append(record.person);
        return result;
    }

    QTemporaryDir m_root;
};

TEST_F(AddressBookTest, AwkwardTextSurvivesWriteAndRead)
{
    const Person person = awkwardPerson();
    AddressBook book(folder());
    book.add(person);
    ASSERT_EQ(book.save(), std::nullopt);

    // vCard has one line break: CRLF in a note comes back as LF.
    Person expected = person;
    expected.note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_THAT(people(AddressBook(folder())), ElementsAre(expected));

    // Every physical line is folded within 75 octets, ends in CRLF and is
    // whole UTF-8 on its own.
    QFile file(QDir(folder()).filePath(AddressBook::fileNameForUID(person.uid)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    ASSERT_TRUE(text.endsWith("\r\n"));
    for (const QByteArray& line : text.chopped(1).split('\n')) {
        ASSERT_TRUE(line.endsWith('\r')) << line.toStdString();
        EXPECT_LE(line.size() - 1, VCard::foldWidth) << line.toStdString();
        EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line) << "a multi-byte character was cut: " << line.toStdString();
    }
}

TEST_F(AddressBookTest, AnotherBookReadsTheFolderAndSeesRemovals)
{
    AddressBook book(folder());
    Person ada;
    ada.firstName = QStringLiteral("Ada");
    ada.lastName = QStringLiteral("Lovelace");
    ada.organization = QStringLiteral("Acme");
    const QString adaId = book.add(ada);
    const QString acmeId = book.add(organization(QStringLiteral("Acme")));
    ASSERT_EQ(book.save(), std::nullopt);

    AddressBook second(folder());
    const QList<AddressBook::Record> records = second.allPeople();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records, book.allPeople()); // the same entries in the same order
    for (const AddressBook::Record& record : records)
        EXPECT_FALSE(record.person.uid.isEmpty());

    ASSERT_TRUE(second.remove(adaId));
    EXPECT_FALSE(second.remove(adaId));
    ASSERT_EQ(second.save(), std::nullopt);
    EXPECT_THAT(AddressBook(folder()).allPeople(),
                ElementsAre(Field(&AddressBook::Record::id, acmeId)));
}

// A crash in the middle of a save leaves the temporary file beside the
// entry; a card cut short, or anything that is not a card, is skipped with
// one message however often the folder is read, and the readable cards are
// still read.
TEST_F(AddressBookTest, OnlyWholeCardFilesAreRead)
{
    AddressBook book(folder());
    const QString id = book.add(organization(QStringLiteral("Kept")));
    ASSERT_EQ(book.save(), std::nullopt);
    const QByteArray card = VCard::write(organization(QStringLiteral("Ghost")));
    const QDir dir(folder());
    writeFile(dir.filePath(id + QStringLiteral(".Ab12Cd")), card);       // the atomic write's temporary file
    writeFile(dir.filePath(QStringLiteral("cut.vcf")), card.left(card.size() / 2));
    writeFile(dir.filePath(QStringLiteral("noise.vcf")), QByteArray("\x00\xff garbage", 10));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.vcf"))));

    Log::Capture capture;
    for (int opened = 0; opened < 2; ++opened)
        EXPECT_THAT(people(AddressBook(folder())), ElementsAre(Field(&Person::organization, QStringLiteral("Kept"))));
    const QStringList messages = capture.messages();
    EXPECT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("cut.vcf")).size(), 1);
}

// File names come from the UID alone, and a UID is text from a card that
// anyone may have written: no UID makes a file outside the folder, and a
// link in the folder is neither read nor followed.
TEST_F(AddressBookTest, NoEntryReachesOutsideTheFolder)
{
    const QString outside = m_root.filePath(QStringLiteral("outside.vcf"));
    writeFile(outside, VCard::write(organization(QStringLiteral("Outsider"))));
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::link(outside, QDir(folder()).filePath(QStringLiteral("link.vcf"))));
    ASSERT_TRUE(QFile::link(outside, QDir(folder()).filePath(AddressBook::fileNameForUID(QStringLiteral("linked")))));

    AddressBook book(folder());
    EXPECT_THAT(book.allPeople(), IsEmpty());
    const QStringList uids = {QStringLiteral("../outside"), QStringLiteral("/tmp/x"), QStringLiteral("a/../../b"),
                              QStringLiteral(".."), QString(300, QLatin1Char('u')), QStringLiteral("linked")};
    for (const QString& uid : uids) {
        Person person = organization(uid);
        person.uid = uid;
        book.add(person);
    }
    ASSERT_EQ(book.save(), std::nullopt);

    QFile original(outside);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), VCard::write(organization(QStringLiteral("Outsider"))));
    EXPECT_EQ(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({QStringLiteral("Contacts"), QStringLiteral("outside.vcf")}));
    const QList<Person> reread = people(AddressBook(folder()));
    EXPECT_EQ(reread.size(), uids.size());
    for (const Person& person : reread)
        EXPECT_EQ(person.uid, person.organization);
}

TEST_F(AddressBookTest, SaveReportsAFolderItCannotMake)
{
    writeFile(m_root.filePath(QStringLiteral("file")), "x");
    AddressBook book(m_root.filePath(QStringLiteral("file/Contacts")));
    book.add(organization(QStringLiteral("Nowhere")));
    const std::optional<Error> error = book.save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), AddressBook::errorDomain);
    EXPECT_EQ(error->code(), AddressBook::errorNoFolder);
}

// Another contact program reads the folder: khard, given a configuration
// that points its address book at it, lists every entry.
TEST_F(AddressBookTest, KhardListsTheEntries)
{
    const QString khard = QStandardPaths::findExecutable(QStringLiteral("khard"));
    if (khard.isEmpty())
        GTEST_SKIP() << "khard is not installed (scripts/deps installs it)";
    AddressBook book(folder());
    book.add(organization(QStringLiteral("Acme; Widgets, Inc.")));
    Person person = awkwardPerson();
    book.add(person);
    ASSERT_EQ(book.save(), std::nullopt);
    const QString config = m_root.filePath(QStringLiteral("khard.conf"));
    writeFile(config, QStringLiteral("[addressbooks]\n[[boing]]\npath = %1\n[general]\ndefault_action = list\n").arg(folder()).toUtf8());

    QProcess process;
    process.setProcessEnvironment([&] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_root.path());
        return environment;
    }());
    process.start(khard, {QStringLiteral("-c"), config, QStringLiteral("list"), QStringLiteral("--parsable")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Acme; Widgets, Inc."))) << output.toStdString();
    EXPECT_TRUE(output.contains(person.lastName)) << output.toStdString();
    EXPECT_EQ(output.count(QLatin1Char('\n')), 2) << output.toStdString();
}

} // namespace
