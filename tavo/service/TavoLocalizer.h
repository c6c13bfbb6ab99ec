#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <set>

class TavoURLDownload;

// Translates the ad component's own texts. The keys are the English texts;
// the table for the user's preferred language is downloaded once from the
// static-content host into "tavo/localization_cache/20090617" under the
// documents directory and read lazily, once per process.
//
// The preferred language is the first entry of "AppleLanguages" in the user
// defaults ("en" when the list is empty or no list; nothing when the setting
// is missing, and then no table is used). A language code that could leave
// the cache directory is stored under an escaped file name
// (TavoCacheFile::safeFileName); in the URL it is percent-escaped.
//
// The single instance lives as long as the process; main thread only, except
// for sharedLocalizer() and currentLocale(), which any thread may call.
class TavoLocalizer {
public:
    static TavoLocalizer& sharedLocalizer();

    // Cancels the running downloads, sets the class-wide values anew from the
    // current documents directory and user defaults and forgets the loaded
    // table. For tests; call it before the clock the downloads were started
    // on goes away.
    static void resetForTesting();

    static QString localizationCacheDirectory();

    // The cache file of a language: the directory, the code and ".strings".
    QString stringsPathForLanguage(const QString& language) const;

    // Starts the table download unless a file for the preferred language
    // exists (an empty one too: the server has no table for it).
    void downloadResourcesIfNecessary();
    void downloadDidSucceed(TavoURLDownload& download);
    void downloadDidFail(TavoURLDownload& download);

    // Loads the table from the cache file, once; a missing, empty or
    // unreadable file gives an empty table for the rest of the process.
    void loadStrings();
    // The translation of key, or key itself when there is none or it is empty.
    QString localizedStringForKey(const QString& key);

    std::optional<QString> preferredLanguage() const { return m_preferredLanguage; }
    // "AppleLocale" of the user defaults when it is a string, e.g. "en_US".
    std::optional<QString> currentLocale() const;

    TavoLocalizer(const TavoLocalizer&) = delete;
    TavoLocalizer& operator=(const TavoLocalizer&) = delete;

private:
    TavoLocalizer();
    void initializeClassValues();
    static std::optional<QString> preferredLanguageFromDefaults();
    void finish(TavoURLDownload& download);

    QString m_cacheDirectory;
    std::optional<QString> m_preferredLanguage;
    std::optional<QHash<QString, QString>> m_strings;
    // The running downloads: each is dropped by its own callback.
    std::set<std::shared_ptr<TavoURLDownload>> m_downloads;
};
