#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes that readers never see half done: caches, stored
// identifiers, address book entries.
class AtomicFile {
public:
    // Replaces the file at path with data through a temporary file in the
    // same folder renamed into place, so a reader sees the old or the new
    // content, never a part. A symbolic link at path is replaced, never
    // followed, so nothing outside the folder is written. The folder must
    // exist. False when writing failed; the old content then stays.
    static bool write(const QString& path, const QByteArray& data);
};
