#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool AtomicFile::write(const QString& path, const QByteArray& data)
{
    // QSaveFile writes through a symbolic link to its target; drop the link
    // first, and write nothing when it cannot be dropped.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}
