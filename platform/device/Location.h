#pragma once

#include "platform/core/Date.h"

// One position fix: coordinate in degrees, horizontal accuracy in metres
// (negative when the source does not tell) and the time of the fix.
class Location {
public:
    Location(double latitude, double longitude, double horizontalAccuracy, Date timestamp)
        : m_latitude(latitude)
        , m_longitude(longitude)
        , m_horizontalAccuracy(horizontalAccuracy)
        , m_timestamp(timestamp)
    {
    }

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    double horizontalAccuracy() const { return m_horizontalAccuracy; }
    Date timestamp() const { return m_timestamp; }

private:
    double m_latitude;
    double m_longitude;
    double m_horizontalAccuracy;
    Date m_timestamp;
};
