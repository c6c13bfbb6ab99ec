/*
 * Holds a process-wide documents folder override behind a mutex; an empty override means the
 * standard data location.
 */
#include "Paths.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <utility>

namespace {
std::mutex overrideMutex;
QString overridePath;
}

QString Paths::documentsDirectory()
{
    {
        std::lock_guard lock(overrideMutex);
        if (!overridePath.isEmpty())
            return overridePath;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Paths::setDocumentsDirectory(const QString& path)
{
    std::lock_guard lock(overrideMutex);
    // cleanPath turns "/tmp//docs/" into "/tmp/docs".
    return std::exchange(overridePath, path.isEmpty() ? QString() : QDir::cleanPath(path));
}
