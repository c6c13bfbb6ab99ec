/*
 * Reads the time from Clock::current(), so under a test's ManualClock both now() and intervals to
 * now follow its advance().
 */
#include "Date.h"

#include "Clock.h"

#include <QDateTime>

#include <cmath>

Date Date::now()
{
    return Date(Clock::current().wallTime());
}

double Date::timeIntervalSinceNow() const
{
    return m_seconds - Clock::current().wallTime();
}

QString Date::toLogString() const
{
    if (!std::isfinite(m_seconds))
        return QStringLiteral("-");
    // Rounded to whole milliseconds: 1.0006 s becomes 1001 ms and prints as ".001".
    const auto ms = static_cast<qint64>(std::llround(m_seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
