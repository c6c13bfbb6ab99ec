#pragma once

#include "Person.h"

#include "platform/base/Error.h"

#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

// The address book: a folder of vCard files, one entry per file (a vdir,
// as other contact programs read and write it). Opening a book reads the
// folder; add() and remove() change the book in memory and save() writes
// the changes, each file atomically and synced, so a crash leaves every
// file old or new, never half written.
//
// Files are named after the entry's UID ("UID.vcf"), or after the UID's
// SHA-1 in hexadecimal when the UID holds anything but letters, digits,
// "-" and "_" or is long, so no text reaches outside the folder. Only
// regular files ending in ".vcf" are read: the temporary files of an
// interrupted write, symbolic links and anything else in the folder are
// not. A card that cannot be read is skipped, with one log line naming its
// file the first time a book meets it in this process.
//
// Main thread only. Two books open on the same folder do not see each
// other's changes until opened again.
class AddressBook {
public:
    static inline const QString errorDomain = QStringLiteral("AddressBookErrorDomain");
    enum ErrorCode {
        errorNoFolder = -1,    // the folder cannot be created
        errorWriteFailed = -2, // an entry's file cannot be written
        errorRemoveFailed = -3 // a removed entry's file cannot be deleted
    };
    // Entry files larger than this are not read.
    static constexpr qint64 maximumFileSize = 32 * 1024 * 1024;

    // The folder of the system's address book: the one given to
    // setSystemDirectory(), else "Contacts" in the documents directory.
    static QString systemDirectory();
    // Set by the program at start (and by tests); empty goes back to the
    // default.
    static void setSystemDirectory(const QString& path);

    // An entry and the identifier by which the book knows it.
    struct Record {
        QString id;
        Person person;
        bool operator==(const Record&) const = default;
    };

    // Opens the book in directory (the system's by default) and reads its
    // entries. A missing folder is an empty book; save() creates it.
    explicit AddressBook(const QString& directory = systemDirectory());

    const QString& directory() const { return m_directory; }

    // Every entry, ordered by identifier: the same entries always come in
    // the same order.
    QList<Record> allPeople() const;

    // Adds the person, with a new UID when it has none, and returns its
    // identifier. An entry with the same identifier is replaced.
    QString add(Person person);
    // Removes the entry; false when there is none with that identifier.
    bool remove(const QString& id);

    // Writes what changed since the book was opened or last saved. On
    // failure the rest is still attempted, the error of the first failure
    // comes back, and what failed stays pending for the next save.
    std::optional<Error> save();

    // The file name of the entry with this UID.
    static QString fileNameForUID(const QString& uid);

private:
    void read();
    std::optional<Error> writePending();
    std::optional<Error> removePending();

    QString m_directory;
    std::map<QString, Person> m_entries; // by file name
    QSet<QString> m_unsaved;
    QSet<QString> m_removed;
};
