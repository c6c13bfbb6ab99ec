/*
 * Resolves the documents directory in order: an in-process override read under a mutex, then the
 * BOING_DOCUMENTS_DIR environment variable, then Qt's writable app-data location.
 */
#include "Paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

#include <mutex>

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
    const QString fromEnvironment = qEnvironmentVariable("BOING_DOCUMENTS_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void Paths::setDocumentsDirectory(const QString& path)
{
    std::lock_guard lock(overrideMutex);
    // An empty path clears the override, so lookup falls back to the environment and then Qt's
    // location. Any other path is stored cleaned.
    overridePath = path.isEmpty() ? QString() : QDir::cleanPath(path);
}
