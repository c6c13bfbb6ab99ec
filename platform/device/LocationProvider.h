#pragma once

#include "platform/base/Error.h"
#include "Location.h"

#include <QGeoPositionInfoSource>
#include <QObject>

#include <memory>
#include <optional>

class QGeoPositionInfo;

// The platform's location service: position fixes from a
// QGeoPositionInfoSource, handed to one delegate on the main thread.
//
// createSystemProvider() uses the source that the program chose with
// setSystemSource(), described as:
//   empty            the system's default position source, if it has one
//   "none"           no location service
//   "nmea:PATH"      replays an NMEA log file
//   "gpsd[:HOST[:PORT]]"  the NMEA stream of a gpsd (default localhost:2947)
// An unknown description gives no location service and one log line.
class LocationProvider : public QObject {
    Q_OBJECT
public:
    // Errors come in this domain; a refusal of access has code errorDenied,
    // every other failure errorLocationUnknown.
    static inline const QString errorDomain = QStringLiteral("LocationProviderErrorDomain");
    static constexpr int errorLocationUnknown = 0;
    static constexpr int errorDenied = 1;

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void locationProviderDidUpdateToLocation(LocationProvider& provider, const Location& newLocation,
                                                         const std::optional<Location>& oldLocation) = 0;
        virtual void locationProviderDidFailWithError(LocationProvider& provider, const Error& error) = 0;
    };

    // Takes ownership of source; a null source means no location service.
    explicit LocationProvider(QGeoPositionInfoSource* source);
    ~LocationProvider() override;

    // The source description for createSystemProvider(); empty (the
    // system's default source) until the program sets one.
    static void setSystemSource(const QString& description);
    static QString systemSource();
    static std::unique_ptr<LocationProvider> createSystemProvider();

    // Whether there is a location service at all.
    bool locationServicesEnabled() const { return m_source != nullptr; }
    QGeoPositionInfoSource* source() const { return m_source; }

    // Not owned; the delegate must clear itself before it goes away.
    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    Delegate* delegate() const { return m_delegate; }

    // Starting again while updating is harmless.
    void startUpdatingLocation();
    void stopUpdatingLocation();

    static Location locationFromPositionInfo(const QGeoPositionInfo& info);

private:
    void positionUpdated(const QGeoPositionInfo& info);
    void errorOccurred(QGeoPositionInfoSource::Error error);

    QGeoPositionInfoSource* m_source;
    Delegate* m_delegate = nullptr;
    std::optional<Location> m_lastLocation;
};
