/*
 * Locates resources and reads string settings in one bundle folder. setResourcePath reloads
 * "Info.json" at once, so key lookups answer from that copy, while pathForResource checks the disk
 * on every call.
 */
#include "Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

Bundle& Bundle::main()
{
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() = default;

void Bundle::setResourcePath(const QString& path)
{
    m_resourcePath = path;
    loadInfo();
}

std::optional<QString> Bundle::pathForResource(const QString& name, const QString& type) const
{
    // With type "wav", the name "beep" becomes "beep.wav"; an empty type uses the name as it is.
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    // Resource names are plain file names inside the bundle folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString path = QDir(m_resourcePath).filePath(fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    const QJsonValue value = m_info.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void Bundle::loadInfo()
{
    // Cleared first, so a missing file, or one whose text is not a JSON object, leaves no keys
    // from the previous folder.
    m_info = {};
    QFile file(QDir(m_resourcePath).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_info = QJsonDocument::fromJson(file.readAll()).object();
}
