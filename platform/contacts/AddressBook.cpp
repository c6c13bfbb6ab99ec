/*
 * Implements the address book over a folder of card files. Construction scans the folder into an
 * in-memory map keyed by file name. add() and remove() only edit that map and two pending sets,
 * and save() first deletes the files of removed entries, then writes the unsaved ones. An
 * identifier is never in both pending sets: adding clears a pending removal and removing clears a
 * pending write. Ids stay pending until their file operation succeeds, which is what lets a later
 * save retry them.
 */
#include "AddressBook.h"

#include "VCard.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {
QString configuredDirectory;

const QString cardSuffix = QStringLiteral(".vcf");
constexpr qsizetype maximumPlainUIDLength = 64;

// The unreadable cards already logged, by path, size and modification
// time: every book opened reads the folder again, and a card that stays
// unreadable is reported once, a new unreadable file in its place again.
QSet<QString> reportedUnreadable;

void reportUnreadable(const QFileInfo& info)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    if (reportedUnreadable.contains(key))
        return;
    reportedUnreadable.insert(key);
    qCWarning(lcPlatform).noquote() << QStringLiteral("Address book: skipping %1, not a readable vCard").arg(info.filePath());
}

// Builds the error that save() returns: a fixed phrase for the code followed by the path, e.g.
// errorWriteFailed with /x/a.vcf gives "Address book: cannot write /x/a.vcf".
Error bookError(int code, const QString& path)
{
    static const QMap<int, QString> reasons = {{AddressBook::errorNoFolder, QStringLiteral("cannot create the folder")},
                                               {AddressBook::errorWriteFailed, QStringLiteral("cannot write")},
                                               {AddressBook::errorRemoveFailed, QStringLiteral("cannot delete")}};
    return Error(AddressBook::errorDomain, code, QStringLiteral("Address book: %1 %2").arg(reasons.value(code), path));
}
}

QString AddressBook::systemDirectory()
{
    if (!configuredDirectory.isEmpty())
        return configuredDirectory;
    return QDir(Paths::documentsDirectory()).filePath(QStringLiteral("Contacts"));
}

void AddressBook::setSystemDirectory(const QString& path)
{
    configuredDirectory = path;
}

AddressBook::AddressBook(const QString& directory)
    : m_directory(directory)
{
    read();
}

QString AddressBook::fileNameForUID(const QString& uid)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // A UID of at most 64 letters, digits, '-' or '_' is used as is, e.g. "abc-1" gives
    // "abc-1.vcf". Anything else, such as "a/b" or an empty UID, becomes the 40-character hex
    // SHA-1 of its UTF-8 bytes, so the name never holds a path separator or dot segment.
    if (uid.size() <= maximumPlainUIDLength && plain.match(uid).hasMatch())
        return uid + cardSuffix;
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex()) + cardSuffix;
}

void AddressBook::read()
{
    const QDir folder(m_directory);
    // Files with NoSymLinks excludes folders and links, Hidden keeps dot-files, and Name sorting
    // makes the scan order stable.
    const QFileInfoList files = folder.entryInfoList({QLatin1Char('*') + cardSuffix}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        std::optional<Person> person;
        QFile file(info.filePath());
        // Oversized files are rejected from their listed size before opening, and the read is also
        // capped in case the file grew in the meantime.
        if (info.size() <= maximumFileSize && file.open(QIODevice::ReadOnly))
            person = VCard::read(file.read(maximumFileSize));
        if (!person) {
            reportUnreadable(info);
            continue;
        }
        // The entry is keyed by its file name, not by the UID inside the card, so a file whose
        // name differs from fileNameForUID of its UID keeps its own name as the identifier.
        m_entries[info.fileName()] = std::move(*person);
    }
}

QList<AddressBook::Record> AddressBook::allPeople() const
{
    QList<Record> records;
    records.reserve(qsizetype(m_entries.size()));
    for (const auto& [id, person] : m_entries)
        records.append({id, person});
    return records;
}

QString AddressBook::add(Person person)
{
    if (person.uid.isEmpty())
        person.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString id = fileNameForUID(person.uid);
    m_entries[id] = std::move(person);
    // Cancelling a pending removal keeps save() from deleting the file that this add is about to
    // rewrite.
    m_removed.remove(id);
    m_unsaved.insert(id);
    return id;
}

bool AddressBook::remove(const QString& id)
{
    if (m_entries.erase(id) == 0)
        return false;
    // An entry that is gone must not stay pending, since writePending looks it up with at(), which
    // throws for a missing key.
    m_unsaved.remove(id);
    m_removed.insert(id);
    return true;
}

std::optional<Error> AddressBook::save()
{
    // Both passes always run, removals first; a removal error is returned in preference to a write
    // error.
    std::optional<Error> removed = removePending();
    std::optional<Error> written = writePending();
    return removed ? removed : written;
}

std::optional<Error> AddressBook::removePending()
{
    std::optional<Error> firstError;
    const QDir folder(m_directory);
    // Iterates a copy because the loop removes ids from the set it walks.
    for (const QString& id : QSet<QString>(m_removed)) {
        const QString path = folder.filePath(id);
        const QFileInfo info(path);
        // A missing file counts as removed. isSymLink catches a dangling link, for which exists()
        // is false because it follows the link.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) {
            if (!firstError)
                firstError = bookError(errorRemoveFailed, path);
            continue;
        }
        m_removed.remove(id);
    }
    return firstError;
}

std::optional<Error> AddressBook::writePending()
{
    if (m_unsaved.isEmpty())
        return std::nullopt;
    // mkpath also succeeds when the folder already exists; a failure stops before any write and
    // leaves every id pending.
    if (!QDir().mkpath(m_directory))
        return bookError(errorNoFolder, m_directory);
    std::optional<Error> firstError;
    const QDir folder(m_directory);
    // Iterates a copy because written ids are removed from m_unsaved inside the loop.
    for (const QString& id : QSet<QString>(m_unsaved)) {
        const QString path = folder.filePath(id);
        if (!AtomicFile::write(path, VCard::write(m_entries.at(id)))) {
            if (!firstError)
                firstError = bookError(errorWriteFailed, path);
            continue;
        }
        m_unsaved.remove(id);
    }
    return firstError;
}
