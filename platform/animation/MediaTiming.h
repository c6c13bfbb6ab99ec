#pragma once

#include <optional>

// How an animation maps its parent's time to its own, following the
// platform's timing model:
//
//   elapsed    = (parentTime - beginTime) * speed
//   active     = elapsed within [0, activeDuration), or clamped to an end by
//                the fill mode outside it
//   local      = active + timeOffset, wrapped into the active duration
//   basic time = local folded into one pass of duration (played backwards on
//                the second half of each cycle when autoreversing)
//
// Every setting accepts any double. Values that make no sense are read
// leniently, so the arithmetic never yields NaN or loops: a duration that is
// not a positive number means the default of 0.25 s, a repeat count that is
// not positive means one pass (infinity repeats forever), a NaN begin time,
// offset or speed reads as 0, 0 and 1, an infinite speed as a very large one.
// Repeat counts of any size cost nothing: no computation loops over passes.
class MediaTiming {
public:
    enum class FillMode { Removed, Forwards, Backwards, Both };
    enum class Phase { Before, Active, After };

    static constexpr double defaultDuration = 0.25;

    double beginTime() const { return m_beginTime; }
    void setBeginTime(double time) { m_beginTime = time; }
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double offset) { m_timeOffset = offset; }
    double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    // 0 stands for the default duration.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    // Passes to play; fractional counts stop part way. 0 means once.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    // When positive, the length of the active time in place of the repeat count.
    double repeatDuration() const { return m_repeatDuration; }
    void setRepeatDuration(double duration) { m_repeatDuration = duration; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool autoreverses) { m_autoreverses = autoreverses; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }

    // The duration of one pass in seconds of local time, after the defaults.
    double effectiveDuration() const;
    // The length of the active interval in local time (may be infinite).
    double activeDuration() const;

    // Where parentTime falls relative to the active interval.
    Phase phaseAt(double parentTime) const;
    // The basic time (seconds into one pass, 0 to effectiveDuration()) shown
    // at parentTime, or nothing when the object has no effect then.
    std::optional<double> basicTimeAt(double parentTime) const;

    // The parent times at which the object enters and leaves its active
    // interval, in increasing order when the speed is positive. Either may be
    // infinite; with a speed of 0 the object never changes and both are NaN.
    double startTimeInParent() const;
    double endTimeInParent() const;

    // The sanitized values the arithmetic uses.
    double effectiveBeginTime() const;
    double effectiveSpeed() const;
    double effectiveTimeOffset() const;

protected:
    MediaTiming() = default;
    ~MediaTiming() = default;

private:
    double elapsed(double parentTime) const;
    double basicTimeFromActive(double active) const;

    double m_beginTime = 0;
    double m_timeOffset = 0;
    double m_speed = 1;
    double m_duration = 0;
    double m_repeatCount = 0;
    double m_repeatDuration = 0;
    bool m_autoreverses = false;
    FillMode m_fillMode = FillMode::Removed;
};
