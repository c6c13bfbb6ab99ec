#pragma once

#include "platform/core/Date.h"
#include "platform/device/LocationProvider.h"

#include <QString>

#include <memory>
#include <optional>

// The device's coarse position for the ad request, as the text
// "LATITUDE,LONGITUDE" (six decimals each), with the time it was stored. It
// asks the platform's location service at most once a day and keeps the last
// accepted position in memory and in "tavo/location_cache/location.txt"
// under the documents directory: exactly the text in ASCII, with the file's
// modification time as the time of the position.
//
// The single instance lives as long as the process; main thread only.
class TavoLocationManager : public LocationProvider::Delegate {
public:
    static constexpr double maximumAge = 86400.0;           // seconds: one day
    static constexpr double zeroPointTolerance = 0.001;     // degrees
    static constexpr double sufficientAccuracy = 200.0;     // metres

    static TavoLocationManager& sharedManager();

    // Sets the class-wide values anew (cache path from the current documents
    // directory, the refusal forgotten, the given provider or the system's)
    // and forgets the position held in memory. For tests.
    static void resetForTesting(std::unique_ptr<LocationProvider> provider = nullptr);

    // "%f,%f" of latitude and longitude, e.g. "1.500000,-2.250000".
    static QString stringForLocation(const Location& location);
    static QString locationCachePath();

    // The platform has a location service and the user has not refused it
    // in this process.
    bool locationServicesEnabled() const;
    // Starts the location service when the stored position is missing or
    // older than a day (and the service is enabled).
    void updateIfAppropriate();

    // The held position; when none is held, the cache file's text (nothing
    // without a file or when it holds no ASCII text).
    std::optional<QString> locationString();
    void setLocationString(const std::optional<QString>& text) { m_locationString = text; }
    // When the held position was stored; when none is held, the cache
    // file's modification time (nothing without a file).
    std::optional<Date> lastUpdated();
    void setLastUpdated(const std::optional<Date>& date) { m_lastUpdated = date; }

    // Writes the held position to the cache file (failures are silent) and
    // sets lastUpdated to now.
    void writeLocationStringToCache();

    void locationProviderDidUpdateToLocation(LocationProvider& provider, const Location& newLocation,
                                             const std::optional<Location>& oldLocation) override;
    void locationProviderDidFailWithError(LocationProvider& provider, const Error& error) override;

    TavoLocationManager(const TavoLocationManager&) = delete;
    TavoLocationManager& operator=(const TavoLocationManager&) = delete;

private:
    TavoLocationManager();
    void initializeClassValues(std::unique_ptr<LocationProvider> provider);

    QString m_cachePath;
    std::unique_ptr<LocationProvider> m_systemLocationManager;
    bool m_canceledByUser = false;
    std::optional<Date> m_lastUpdated;
    std::optional<QString> m_locationString;
};
