/*
 * Keeps user defaults in a JSON file through a QSettings format. Each public accessor takes
 * m_mutex and goes through settings(), which opens the file lazily and reopens it whenever
 * filePath() changes. A new file is seeded with the language and locale entries, and each setter
 * syncs at once.
 */
#include "Defaults.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSettings>

namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    // Text that is not valid JSON, or whose top level is not an object, fails the read and leaves
    // map untouched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    map = document.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
    return device.write(json) == json.size();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

const QString languagesKey = QStringLiteral("AppleLanguages");
const QString localeKey = QStringLiteral("AppleLocale");

} // namespace

Defaults& Defaults::standard()
{
    static Defaults* const defaults = new Defaults; // lives as long as the process
    return *defaults;
}

Defaults::Defaults() = default;

Defaults::Defaults(const QString& filePath)
    : m_fixedPath(filePath)
{
}

Defaults::~Defaults() = default;

QString Defaults::standardFilePath()
{
    return QDir(Paths::documentsDirectory()).filePath(QStringLiteral("Preferences/defaults.json"));
}

QString Defaults::filePath() const
{
    // Without a fixed path this is recomputed on each call, which is how the store follows
    // Paths::setDocumentsDirectory().
    return m_fixedPath.value_or(standardFilePath());
}

QSettings& Defaults::settings() const
{
    const QString path = filePath();
    if (m_settings && m_openPath == path)
        return *m_settings;
    // Checked before QSettings is created, because only a file that did not exist gets the seed.
    const bool isNew = !QFileInfo::exists(path);
    // Paths leaves creating folders to whoever writes, so the Preferences folder is made here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_settings = std::make_unique<QSettings>(path, jsonFormat());
    m_openPath = path;
    if (isNew) {
        const QLocale locale;
        m_settings->setValue(languagesKey, languagesForLocale(locale));
        m_settings->setValue(localeKey, localeIdentifierForLocale(locale));
        // Writing the seed at once creates the file, so a later reopen does not seed it again.
        m_settings->sync();
    }
    return *m_settings;
}

QVariant Defaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return settings().value(key);
}

std::optional<QString> Defaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // A number stored under the key yields nothing rather than its text form.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void Defaults::setObject(const QVariant& value, const QString& key)
{
    std::lock_guard lock(m_mutex);
    QSettings& store = settings();
    store.setValue(key, value);
    store.sync();
}

void Defaults::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(m_mutex);
    QSettings& store = settings();
    store.remove(key);
    store.sync();
}

QVariantList Defaults::languagesForLocale(const QLocale& locale)
{
    // The phone lists language codes such as "de", "en-GB" or "pt-PT",
    // with English as the last resort.
    const QString first = locale.language() == QLocale::C ? QStringLiteral("en") : locale.bcp47Name();
    QVariantList languages{first};
    if (first != QLatin1String("en"))
        languages.append(QStringLiteral("en"));
    return languages;
}

QString Defaults::localeIdentifierForLocale(const QLocale& locale)
{
    // The C locale maps to "en_US"; any other locale uses Qt's language_territory name, such as
    // "de_DE".
    if (locale.language() == QLocale::C)
        return QStringLiteral("en_US");
    return locale.name();
}
