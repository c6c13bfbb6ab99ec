#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The application's bundle: the folder of its resources (sounds, the
// interface file, the information file "Info.json").
//
// The folder is the one given to setResourcePath(): the program hands it
// down at start. Until then there is none and no resource is found.
class Bundle {
public:
    static Bundle& main();

    QString resourcePath() const { return m_resourcePath; }
    void setResourcePath(const QString& path);

    // The path of the resource "name.type", or nothing when it is not there.
    std::optional<QString> pathForResource(const QString& name, const QString& type) const;

    // A string value of the information file, or nothing when the file or the
    // key is missing or the value is not a string.
    std::optional<QString> objectForInfoDictionaryKey(const QString& key) const;

private:
    Bundle();
    void loadInfo();

    QString m_resourcePath;
    QJsonObject m_info;
};
