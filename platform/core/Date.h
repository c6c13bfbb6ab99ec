#pragma once

#include <QString>

// A point in wall-clock time, in seconds since 1970-01-01 00:00 UTC, read
// from the current Clock.
class Date {
public:
    Date() = default;
    static Date now();
    static Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }

    double timeIntervalSince1970() const { return m_seconds; }
    double timeIntervalSince(const Date& other) const { return m_seconds - other.m_seconds; }
    // Negative for a date in the past.
    double timeIntervalSinceNow() const;
    Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    // "yyyy-MM-dd HH:mm:ss.zzz" in local time, as the log writes it.
    QString toLogString() const;

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;

private:
    explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0;
};
