/*
 * Implements the Qt position-source interface by hand: deliverPosition and deliverError store what
 * they report and emit the matching signal at once. Start and stop only flip a flag and count
 * starts, so no real positioning happens.
 */
#include "TestPositionSource.h"

#include <QDateTime>

#include <cmath>

TestPositionSource::TestPositionSource(QObject* parent)
    : QGeoPositionInfoSource(parent)
{
}

void TestPositionSource::deliverPosition(double latitude, double longitude, double horizontalAccuracy,
                                         double timestamp)
{
    // Seconds become whole milliseconds rounded to nearest, e.g. 12.3456 gives 12346 ms.
    const auto ms = static_cast<qint64>(std::llround(timestamp * 1000.0));
    QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    // A negative accuracy leaves the attribute unset, so readers see no accuracy.
    if (horizontalAccuracy >= 0)
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, horizontalAccuracy);
    m_last = info;
    emit positionUpdated(info);
}

void TestPositionSource::deliverError(Error error)
{
    m_error = error;
    emit errorOccurred(error);
}

QGeoPositionInfo TestPositionSource::lastKnownPosition(bool) const
{
    return m_last;
}

QGeoPositionInfoSource::PositioningMethods TestPositionSource::supportedPositioningMethods() const
{
    return AllPositioningMethods;
}

int TestPositionSource::minimumUpdateInterval() const
{
    return 0;
}

QGeoPositionInfoSource::Error TestPositionSource::error() const
{
    return m_error;
}

void TestPositionSource::startUpdates()
{
    m_updating = true;
    ++m_startCount;
}

void TestPositionSource::stopUpdates()
{
    m_updating = false;
}

void TestPositionSource::requestUpdate(int)
{
}
