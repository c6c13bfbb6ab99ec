/*
 * Keeps one latitude-longitude text for ad requests, held in memory and mirrored to a small ASCII
 * cache file whose modification time stands for when the position was stored. updateIfAppropriate
 * starts the location provider, with this object as delegate, when the stored position is missing
 * or older than maximumAge. The delegate callbacks filter the fixes, store an accepted text
 * through writeLocationStringToCache, and stop the provider once the accuracy is good enough or
 * the user refuses. locationString and lastUpdated fall back to the cache file only while nothing
 * is held in memory.
 */
#include "TavoLocationManager.h"

#include "TavoCacheFile.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Far more than a position text; a longer file is not ours.
constexpr qint64 maximumCacheFileSize = 1024;

bool isASCII(const QByteArray& bytes)
{
    for (char byte : bytes) {
        // Any byte above 0x7f marks text outside ASCII.
        if (static_cast<unsigned char>(byte) > 0x7f)
            return false;
    }
    return true;
}

std::optional<QByteArray> asciiBytes(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    // Every character is at most 0x7f here, so the Latin-1 conversion is exact.
    return text.toLatin1();
}

} // namespace

TavoLocationManager& TavoLocationManager::sharedManager()
{
    static TavoLocationManager* const manager = new TavoLocationManager; // lives as long as the process
    return *manager;
}

TavoLocationManager::TavoLocationManager()
{
    initializeClassValues(nullptr);
}

void TavoLocationManager::resetForTesting(std::unique_ptr<LocationProvider> provider)
{
    TavoLocationManager& manager = sharedManager();
    manager.initializeClassValues(std::move(provider));
    manager.m_locationString.reset();
    manager.m_lastUpdated.reset();
}

void TavoLocationManager::initializeClassValues(std::unique_ptr<LocationProvider> provider)
{
    m_cachePath = locationCachePath();
    TavoCacheFile::createDirectory(QFileInfo(m_cachePath).absolutePath());
    // A test's provider replaces the system one; nullptr means the platform's provider.
    m_systemLocationManager = provider ? std::move(provider) : LocationProvider::createSystemProvider();
    m_canceledByUser = false;
}

QString TavoLocationManager::locationCachePath()
{
    return QDir(Paths::documentsDirectory()).filePath(QStringLiteral("tavo/location_cache/location.txt"));
}

QString TavoLocationManager::stringForLocation(const Location& location)
{
    return QString::asprintf("%f,%f", location.latitude(), location.longitude());
}

bool TavoLocationManager::locationServicesEnabled() const
{
    return m_systemLocationManager->locationServicesEnabled() && !m_canceledByUser;
}

void TavoLocationManager::updateIfAppropriate()
{
    const std::optional<Date> updated = lastUpdated();
    // lastUpdated() runs first, so the cache file's date is read into memory even when the service
    // is off.
    if (!locationServicesEnabled())
        return;
    // E.g. a position stored 3600 s ago gives 3600 <= 86400 and nothing starts; one stored 90000 s
    // ago starts the provider.
    if (updated && -updated->timeIntervalSinceNow() <= maximumAge)
        return;
    m_systemLocationManager->setDelegate(this);
    m_systemLocationManager->startUpdatingLocation();
}

std::optional<QString> TavoLocationManager::locationString()
{
    if (m_locationString)
        return m_locationString;
    QFile file(m_cachePath);
    // A missing file or one over 1024 bytes gives nothing and nothing is held, so the file is
    // tried again on the next call.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumCacheFileSize)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Non-ASCII content is rejected without being held, so each call reads the file again.
    if (!isASCII(bytes))
        return std::nullopt;
    m_locationString = QString::fromLatin1(bytes);
    return m_locationString;
}

std::optional<Date> TavoLocationManager::lastUpdated()
{
    if (!m_lastUpdated)
        m_lastUpdated = TavoCacheFile::modificationDate(m_cachePath);
    return m_lastUpdated;
}

void TavoLocationManager::writeLocationStringToCache()
{
    // Text that ASCII cannot hold writes nothing, as does no text.
    if (const std::optional<QByteArray> bytes = m_locationString ? asciiBytes(*m_locationString) : std::nullopt)
        TavoCacheFile::writeAtomically(m_cachePath, *bytes);
    // Now is recorded even when nothing was written, which holds off updateIfAppropriate for a day
    // within this process.
    m_lastUpdated = Date::now();
}

// A fix is accepted only if at least one coordinate lies more than 0.001 degrees from zero and its
// timestamp is at most a day old. E.g. (0.0005, -0.0002) is dropped and (0.0005, 12.0) is kept.
// After storing, an accuracy of 150 m stops the provider; 500 m is stored but updating continues.
void TavoLocationManager::locationProviderDidUpdateToLocation(LocationProvider& provider, const Location& newLocation,
                                                              const std::optional<Location>&)
{
    // A fix at the zero point of the coordinate system is no fix.
    if (std::abs(newLocation.latitude()) <= zeroPointTolerance
        && std::abs(newLocation.longitude()) <= zeroPointTolerance)
        return;
    if (-newLocation.timestamp().timeIntervalSinceNow() > maximumAge)
        return;
    m_locationString = stringForLocation(newLocation);
    writeLocationStringToCache();
    // A rough fix is kept too, but updating goes on until a better one comes.
    if (newLocation.horizontalAccuracy() <= sufficientAccuracy)
        provider.stopUpdatingLocation();
}

void TavoLocationManager::locationProviderDidFailWithError(LocationProvider& provider, const Error& error)
{
    // Any other error leaves the provider running and the service enabled.
    if (error.code() != LocationProvider::errorDenied)
        return;
    // The refusal lasts for the process, or until resetForTesting, and makes
    // locationServicesEnabled false.
    m_canceledByUser = true;
    provider.stopUpdatingLocation();
}
