/*
 * Names, parses and holds the failure mode of the ad request endpoint. One table lists the modes
 * that take no argument and serves both text() and parse(), so each name reads back as it was
 * written. "status:" and "delay:" carry a number checked against its range. current() and set()
 * copy the mode under a mutex.
 */
#include "FailureMode.h"

namespace {

struct Name {
    FailureMode::Kind kind;
    const char* text;
};

// Status and Delay are not listed here, because their text carries a number.
constexpr Name plainModes[] = {
    {FailureMode::Kind::None, "none"},
    {FailureMode::Kind::Malformed, "malformed"},
    {FailureMode::Kind::Empty, "empty"},
    {FailureMode::Kind::NotAnObject, "not-an-object"},
    {FailureMode::Kind::Incomplete, "incomplete"},
    {FailureMode::Kind::BadImage, "bad-image"},
};

} // namespace

QString FailureMode::Mode::text() const
{
    switch (kind) {
    case Kind::Status:
        return QStringLiteral("status:%1").arg(status);
    case Kind::Delay:
        return QStringLiteral("delay:%1").arg(delaySeconds);
    default:
        for (const Name& name : plainModes) {
            if (name.kind == kind)
                return QString::fromLatin1(name.text);
        }
        // Returned for a kind the table lacks.
        return QStringLiteral("none");
    }
}

std::optional<FailureMode::Mode> FailureMode::parse(const QString& text)
{
    // Matching ignores case and surrounding spaces: " Status:503 " becomes "status:503".
    const QString trimmed = text.trimmed().toLower();
    for (const Name& name : plainModes) {
        if (trimmed == QLatin1String(name.text))
            return Mode{name.kind, 0, 0};
    }
    // Everything after the first colon: "delay:1.5" gives "1.5".
    const QString argument = trimmed.section(QLatin1Char(':'), 1);
    bool valid = false;
    if (trimmed.startsWith(QLatin1String("status:"))) {
        const int status = argument.toInt(&valid);
        // A number outside 100 to 599, or text that is not a number, falls through to nullopt.
        if (valid && status >= 100 && status <= 599)
            return Mode{Kind::Status, status, 0};
    } else if (trimmed.startsWith(QLatin1String("delay:"))) {
        const double seconds = argument.toDouble(&valid);
        // Delays run from 0 to maximumDelay seconds; fractions are allowed.
        if (valid && seconds >= 0 && seconds <= maximumDelay)
            return Mode{Kind::Delay, 0, seconds};
    }
    return std::nullopt;
}

FailureMode::Mode FailureMode::current() const
{
    // Returns a copy taken under the lock, so the caller never reads a mode that set() is halfway
    // through writing.
    std::lock_guard lock(m_mutex);
    return m_mode;
}

void FailureMode::set(const Mode& mode)
{
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}
