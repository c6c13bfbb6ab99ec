#pragma once

#include "platform/core/Date.h"

#include <QByteArray>
#include <QString>

#include <optional>

// File handling shared by the ad component's disk caches.
class TavoCacheFile {
public:
    // A file name for a name that may come from outside (an ad server, the
    // settings). A plain name is used as it is. A name that could leave the
    // directory or hide itself (empty, ".", "..", a leading ".", a "/", a NUL
    // or another control character) or that holds "%" is stored with every
    // byte of its UTF-8 form other than letters, digits, "-", "_" and "~"
    // written as "%XX". Plain names never hold "%" and escaped ones always
    // do, so two different names never share a file, and the same name
    // always finds its file.
    static QString safeFileName(const QString& name);

    // Replaces the file at path with data as AtomicFile::write does (never a
    // part, a symbolic link replaced, never followed), then sets the file's
    // modification time to Date::now(). False when writing failed.
    static bool writeAtomically(const QString& path, const QByteArray& data);

    // The modification time of the file at path without following a
    // symbolic link; nothing when there is no such file.
    static std::optional<Date> modificationDate(const QString& path);

    // Creates the directory and its missing parents; failure is ignored (the
    // later file operations then fail).
    static void createDirectory(const QString& path);
};
