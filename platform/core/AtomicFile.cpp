#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

bool AtomicFile::write(const QString& path, const QByteArray& data, Durability durability)
{
    // QSaveFile writes through a symbolic link to its target; drop the link
    // first, and write nothing when it cannot be dropped. rename() replaces
    // a link itself, but a failed removal means the folder is not ours.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    if (durability == Durability::Unsynced)
        return writeUnsynced(path, data);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

bool AtomicFile::writeUnsynced(const QString& path, const QByteArray& data)
{
    if (QFileInfo(path).isDir())
        return false;
    // The temporary file lies in the target's folder, so the rename stays
    // on one file system and is atomic; it is removed on every failure.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(data) != data.size() || !file.flush())
        return false;
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}
