#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

class QLocale;
class QSettings;

// The user defaults: a small typed key-value store (strings, numbers,
// booleans, lists, maps) kept as a JSON file through QSettings.
//
// The standard store lives at "Preferences/defaults.json" under the
// documents directory (platform/Paths.h) and follows that directory when it
// changes. When the store's file does not exist yet, the store is seeded
// with the two settings a phone always has: "AppleLanguages" (the preferred
// languages, most preferred first, e.g. ["de", "en"]) and "AppleLocale"
// (e.g. "de_DE"), taken from the default QLocale.
//
// A file that cannot be read or is no JSON object counts as empty. Every
// operation is thread-safe; writes reach the file at once.
class Defaults {
public:
    static Defaults& standard();

    // A store in the given file (seeded like the standard one when new).
    explicit Defaults(const QString& filePath);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    QString filePath() const;

    // The stored value; an invalid QVariant when the key is not set.
    QVariant objectForKey(const QString& key) const;
    // The stored value when it is a string.
    std::optional<QString> stringForKey(const QString& key) const;

    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);

    // The seed values for a locale, as the phone would hold them.
    static QVariantList languagesForLocale(const QLocale& locale);
    static QString localeIdentifierForLocale(const QLocale& locale);

private:
    Defaults();
    QSettings& settings() const; // with m_mutex held
    static QString standardFilePath();

    std::optional<QString> m_fixedPath; // absent: follow the documents directory
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<QSettings> m_settings;
    mutable QString m_openPath; // the file m_settings reads
};
