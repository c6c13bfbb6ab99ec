#pragma once

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

// A position source that tests drive: it reports the fixes and errors it is
// handed and records whether it was asked to update.
class TestPositionSource : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    explicit TestPositionSource(QObject* parent = nullptr);

    // Reports a fix at the given place; accuracy in metres (negative: none),
    // timestamp in seconds since 1970.
    void deliverPosition(double latitude, double longitude, double horizontalAccuracy, double timestamp);
    void deliverError(Error error);

    bool isUpdating() const { return m_updating; }
    int startCount() const { return m_startCount; }

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;

public slots:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

private:
    QGeoPositionInfo m_last;
    Error m_error = NoError;
    bool m_updating = false;
    int m_startCount = 0;
};
