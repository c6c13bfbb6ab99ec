/*
 * Builds a Qt position source from a textual description and wraps it so fixes and errors reach a
 * single delegate as Location values and domain errors. The description lives in a function-local
 * static that createSystemProvider() reads each time it is called. NMEA files and gpsd both feed a
 * QNmeaPositionInfoSource, the file in simulation mode and the socket in real-time mode. The
 * provider keeps the last fix so each update can pass the previous one along.
 */
#include "LocationProvider.h"

#include "platform/core/Log.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <QTcpSocket>

namespace {

constexpr quint16 gpsdDefaultPort = 2947;

QGeoPositionInfoSource* nmeaFileSource(const QString& path)
{
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Cannot read the NMEA log %1.").arg(path);
        delete file;
        return nullptr;
    }
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    // Parenting the file to the source ties its lifetime to the source; after a failed open it is
    // deleted here instead.
    file->setParent(source);
    source->setDevice(file);
    return source;
}

QGeoPositionInfoSource* gpsdSource(const QString& address)
{
    // "gpsd", "gpsd:HOST" or "gpsd:HOST:PORT"
    const QStringList parts = address.split(QLatin1Char(':'));
    // E.g. "gpsd" gives localhost:2947, "gpsd::3000" gives localhost:3000, and "gpsd:host" keeps
    // the default port; parts after the port are ignored.
    const QString host = parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : QStringLiteral("localhost");
    bool validPort = true;
    // A port part that is not a number from 1 to 65535 is rejected, including an empty one, which
    // toUShort also refuses.
    const quint16 port = parts.size() > 2 ? parts[2].toUShort(&validPort) : gpsdDefaultPort;
    if (!validPort || port == 0) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Bad gpsd address %1.").arg(address);
        return nullptr;
    }
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
    auto* socket = new QTcpSocket(source);
    // gpsd sends NMEA sentences once asked to watch in NMEA form.
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket] {
        socket->write("?WATCH={\"enable\":true,\"nmea\":true};\n");
    });
    socket->connectToHost(host, port);
    source->setDevice(socket);
    return source;
}

QString& systemSourceDescription()
{
    static QString description;
    return description;
}

QGeoPositionInfoSource* sourceFromDescription(const QString& choice)
{
    if (choice.isEmpty())
        return QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (choice == QLatin1String("none"))
        return nullptr;
    if (choice.startsWith(QLatin1String("nmea:")))
        return nmeaFileSource(choice.mid(5));
    if (choice == QLatin1String("gpsd") || choice.startsWith(QLatin1String("gpsd:")))
        return gpsdSource(choice);
    qCWarning(lcPlatform).noquote() << QStringLiteral("Unknown location source %1.").arg(choice);
    return nullptr;
}

} // namespace

LocationProvider::LocationProvider(QGeoPositionInfoSource* source)
    : m_source(source)
{
    if (!m_source)
        return;
    // Parenting to the provider makes the provider delete the source with itself.
    m_source->setParent(this);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationProvider::positionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &LocationProvider::errorOccurred);
}

LocationProvider::~LocationProvider() = default;

void LocationProvider::setSystemSource(const QString& description)
{
    systemSourceDescription() = description;
}

QString LocationProvider::systemSource()
{
    return systemSourceDescription();
}

std::unique_ptr<LocationProvider> LocationProvider::createSystemProvider()
{
    return std::make_unique<LocationProvider>(sourceFromDescription(systemSourceDescription()));
}

void LocationProvider::startUpdatingLocation()
{
    if (m_source)
        m_source->startUpdates();
}

void LocationProvider::stopUpdatingLocation()
{
    if (m_source)
        m_source->stopUpdates();
}

Location LocationProvider::locationFromPositionInfo(const QGeoPositionInfo& info)
{
    // Without an accuracy attribute, -1 stands for unknown, following the Location convention.
    const double accuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
        ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
        : -1.0;
    // Milliseconds since the epoch become fractional seconds; a fix with no valid time is stamped
    // with the current date.
    const Date timestamp = info.timestamp().isValid()
        ? Date::fromTimeIntervalSince1970(info.timestamp().toMSecsSinceEpoch() / 1000.0)
        : Date::now();
    return Location(info.coordinate().latitude(), info.coordinate().longitude(), accuracy, timestamp);
}

void LocationProvider::positionUpdated(const QGeoPositionInfo& info)
{
    const Location location = locationFromPositionInfo(info);
    // The previous fix is copied before the new one is stored, so the first update passes no old
    // location.
    const std::optional<Location> previous = m_lastLocation;
    m_lastLocation = location;
    if (m_delegate)
        m_delegate->locationProviderDidUpdateToLocation(*this, location, previous);
}

void LocationProvider::errorOccurred(QGeoPositionInfoSource::Error error)
{
    // NoError is not a failure, and with no delegate there is nobody to tell.
    if (error == QGeoPositionInfoSource::NoError || !m_delegate)
        return;
    const int code = error == QGeoPositionInfoSource::AccessError ? errorDenied : errorLocationUnknown;
    m_delegate->locationProviderDidFailWithError(*this, Error(errorDomain, code));
}
