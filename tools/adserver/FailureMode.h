#pragma once

#include <QString>

#include <mutex>
#include <optional>

// How the ad request endpoint misbehaves on purpose, for demos and tests.
// Set with --fail-mode at start and changed at run time through
// "/control/fail-mode?mode=MODE". Modes:
//   none          normal ads
//   status:CODE   that HTTP status (100-599) with a short text body
//   delay:SECONDS a normal ad after that many seconds (at most 30)
//   malformed     a reply cut off in the middle of its JSON
//   empty         200 with an empty body
//   not-an-object a JSON array instead of an object
//   incomplete    an ad without its click URL ("jsonp_url")
//   bad-image     an ad whose image is not an image
// Thread-safe.
class FailureMode {
public:
    enum class Kind { None, Status, Delay, Malformed, Empty, NotAnObject, Incomplete, BadImage };
    static constexpr double maximumDelay = 30.0;

    struct Mode {
        Kind kind = Kind::None;
        int status = 0;
        double delaySeconds = 0;
        QString text() const;
    };

    // Nothing for text that names no mode.
    static std::optional<Mode> parse(const QString& text);

    Mode current() const;
    void set(const Mode& mode);

private:
    mutable std::mutex m_mutex;
    Mode m_mode;
};
