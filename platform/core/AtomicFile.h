#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes that readers never see half done: caches, stored
// identifiers, address book entries.
class AtomicFile {
public:
    // Synced: the data reaches the disk before the file replaces the old
    // one, so it survives a crash of the machine (identifiers, address book
    // entries). Unsynced: the same atomic replacement without waiting for
    // the disk, for content that can be fetched again (caches); a sync costs
    // milliseconds that would otherwise delay what the cache feeds.
    enum class Durability { Synced, Unsynced };

    // Replaces the file at path with data through a temporary file in the
    // same folder renamed into place, so a reader sees the old or the new
    // content, never a part. A symbolic link at path is replaced, never
    // followed, so nothing outside the folder is written. The folder must
    // exist. False when writing failed; the old content then stays.
    static bool write(const QString& path, const QByteArray& data, Durability durability = Durability::Synced);

private:
    static bool writeUnsynced(const QString& path, const QByteArray& data);
};
