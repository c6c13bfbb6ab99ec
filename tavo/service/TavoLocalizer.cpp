/*
 * Resolves user-interface texts through a per-language table that is cached as a file under the
 * documents directory. The singleton reads the cache directory and the preferred language once, at
 * construction or in resetForTesting. downloadResourcesIfNecessary fetches a missing table, and
 * its success and failure callbacks write the cache file and drop the download from m_downloads.
 * localizedStringForKey loads the table on first use through loadStrings and keeps it for the
 * process. A table downloaded after that first lookup is therefore only used after resetForTesting
 * or in a new process.
 */
#include "TavoLocalizer.h"

#include "TavoCacheFile.h"
#include "TavoConfiguration.h"
#include "TavoPercentEscapes.h"
#include "TavoStringsTableParser.h"
#include "TavoURLDownload.h"

#include "platform/core/Defaults.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Large enough for any table of user-interface texts; a bigger file is no table.
constexpr qint64 maximumTableFileSize = 4 * 1024 * 1024;

} // namespace

TavoLocalizer& TavoLocalizer::sharedLocalizer()
{
    static TavoLocalizer* const localizer = new TavoLocalizer; // lives as long as the process
    return *localizer;
}

TavoLocalizer::TavoLocalizer()
{
    initializeClassValues();
}

void TavoLocalizer::resetForTesting()
{
    TavoLocalizer& localizer = sharedLocalizer();
    // The set is swapped for an empty one first, so the loop walks a copy that finish() cannot
    // change.
    for (const std::shared_ptr<TavoURLDownload>& download : std::exchange(localizer.m_downloads, {}))
        download->cancel();
    localizer.initializeClassValues();
    // Dropping the table makes the next lookup read the cache file again.
    localizer.m_strings.reset();
}

void TavoLocalizer::initializeClassValues()
{
    m_cacheDirectory = localizationCacheDirectory();
    m_preferredLanguage = preferredLanguageFromDefaults();
    TavoCacheFile::createDirectory(m_cacheDirectory);
}

QString TavoLocalizer::localizationCacheDirectory()
{
    return QDir(Paths::documentsDirectory()).filePath(TavoConfiguration::localizationCacheFolder);
}

std::optional<QString> TavoLocalizer::preferredLanguageFromDefaults()
{
    const QVariant languages = Defaults::standard().objectForKey(QStringLiteral("AppleLanguages"));
    if (!languages.isValid())
        return std::nullopt;
    // Anything but a list whose first entry is a string counts as no usable
    // entry, which means English.
    const QVariantList list = languages.typeId() == QMetaType::QVariantList ? languages.toList() : QVariantList();
    // E.g. ["fr","en"] gives "fr"; an empty list, or a list starting with a number, gives "en".
    if (list.isEmpty() || list.first().typeId() != QMetaType::QString)
        return QStringLiteral("en");
    return list.first().toString();
}

QString TavoLocalizer::stringsPathForLanguage(const QString& language) const
{
    return QDir(m_cacheDirectory).filePath(TavoCacheFile::safeFileName(language) + QStringLiteral(".strings"));
}

std::optional<QString> TavoLocalizer::currentLocale() const
{
    return Defaults::standard().stringForKey(QStringLiteral("AppleLocale"));
}

void TavoLocalizer::downloadResourcesIfNecessary()
{
    if (!m_preferredLanguage)
        return;
    const QString language = *m_preferredLanguage;
    // Any file counts, including the empty one left by an HTTP-status failure, so a language the
    // server lacks is not asked for again.
    if (QFileInfo::exists(stringsPathForLanguage(language)))
        return;
    std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    download->setDelegate(this);
    download->setSuccessSelector([this](TavoURLDownload& finished) { downloadDidSucceed(finished); });
    download->setFailureSelector([this](TavoURLDownload& finished) { downloadDidFail(finished); });
    download->setIdentifier(language);
    // The set keeps the download alive after this method returns, until finish() erases it.
    m_downloads.insert(download);
    // A code the ASCII escaping cannot represent forms no URL: the download
    // then fails with -1 and leaves no file.
    const std::optional<QString> escaped = TavoPercentEscapes::addingPercentEscapes(language);
    const QString url = escaped
        ? TavoConfiguration::staticContentURL() + TavoConfiguration::stringsTablesPath + *escaped
            + QStringLiteral(".strings")
        : QString();
    download->loadContentsOfURLAtString(url);
}

void TavoLocalizer::downloadDidSucceed(TavoURLDownload& download)
{
    // A success without data still writes an empty file, which later reads as an empty table.
    TavoCacheFile::writeAtomically(stringsPathForLanguage(download.identifier()), download.data().value_or(QByteArray()));
    finish(download);
}

void TavoLocalizer::downloadDidFail(TavoURLDownload& download)
{
    // Only the server's "no such table" is remembered; transport failures
    // leave no file so that the next request tries again.
    if (download.error() && download.error()->code() == TavoURLDownload::errorHTTPStatus)
        TavoCacheFile::writeAtomically(stringsPathForLanguage(download.identifier()), QByteArray());
    finish(download);
}

void TavoLocalizer::finish(TavoURLDownload& download)
{
    // Erasing drops the set's reference, which may be the last one held.
    download.cancel();
    m_downloads.erase(download.shared_from_this());
}

void TavoLocalizer::loadStrings()
{
    if (m_strings)
        return;
    // The empty table is set before reading, so a missing, oversized or unreadable file is not
    // tried again in this process.
    m_strings.emplace();
    if (!m_preferredLanguage)
        return;
    QFile file(stringsPathForLanguage(*m_preferredLanguage));
    // A file over 4 MiB is treated as no table at all.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumTableFileSize)
        return;
    *m_strings = TavoStringsTableParser::parse(file.readAll());
}

QString TavoLocalizer::localizedStringForKey(const QString& key)
{
    loadStrings();
    const QString value = m_strings->value(key);
    // E.g. with no table, "Close" returns "Close"; a key mapped to "" also returns the key.
    return value.isEmpty() ? key : value;
}
