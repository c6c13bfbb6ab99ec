#pragma once

#include "json/JSONValue.h"
#include "platform/animation/AnimationGroup.h"
#include "platform/animation/AnimationValue.h"
#include "platform/animation/BasicAnimation.h"
#include "platform/animation/KeyframeAnimation.h"

#include <QString>

#include <memory>
#include <optional>

// Builders of a rich ad element's animation: the markup's list of members
// ("a") and the group's own properties ("ag") become one AnimationGroup of
// BasicAnimation and KeyframeAnimation members. TavoFlexAd derives from this
// class, so the builders are also TavoFlexAd::animationGroupFromArray(...)
// and so on. Stateless; main thread (they may log).
//
// Member keys: "t" type ("B" basic, "K" keyframe), "kp" key path, "vt"
// value type (see TavoFlexAdDictionaryParsing::valueOfType), "bt" begin
// time, "to" time offset, "rc" repeat count, "d" duration, "ar" autoreverses,
// "roc" removed on completion, "fm" fill mode, "s" speed; basic members add
// "fv" from value, "tv" to value, "tf" timing function; keyframe members add
// "vs" values, "kt" key times, "tfs" timing functions.
//
// Limits against hostile markup, applied to the markup's numbers before
// anything is computed from them: begin time, time offset and duration are
// clamped to 0...maximumTime seconds and a repeat count to
// 0...maximumRepeatCount (NaN gives the key's default); a speed that is not
// a positive number gives the default 1, others are clamped to
// minimumSpeed...maximumSpeed. A group takes at most maximumGroupMembers
// members (later entries are ignored), a keyframe member at most
// maximumKeyframeValues values (more drop the member). A key path that
// layers do not have (LayerKeyPath::find) drops its member, with one line in
// the "tavo.flex" log.
class TavoFlexAdAnimations {
public:
    static constexpr double maximumTime = 3600;
    static constexpr double maximumRepeatCount = 10000;
    static constexpr double minimumSpeed = 0.01;
    static constexpr double maximumSpeed = 100;
    static constexpr qsizetype maximumGroupMembers = 64;
    static constexpr qsizetype maximumKeyframeValues = 1024;

    // The default providers for TavoFlexAdDictionaryParsing::valueOfType.
    // From: "F" 0.0; to: "F" 1.0; both: "R", "P", "S" zero, "AT", "T3"
    // identity; any other code nothing.
    static std::optional<AnimationValue> defaultAnimationFromValueWithValueType(const QString& type);
    static std::optional<AnimationValue> defaultAnimationToValueWithValueType(const QString& type);

    // A basic member from its object: key path and value type must be
    // strings (else null). From and to values default by type; an unknown
    // type code leaves both unset. Pacing from "tf", linear by default.
    // Only the member's own keys are read; the timing keys shared by every
    // member are set by animationGroupFromArray.
    static std::shared_ptr<BasicAnimation> basicAnimationFromDictionary(const JSONValue& dictionary);
    // A keyframe member from its object, or null when a check fails: "kp"
    // and "vt" strings, "vs" an array; "kt", when present, a non-empty array
    // of numbers, one per value, starting at exactly 0 and ending at exactly
    // 1; "tfs", when present, an array of strings, one fewer than values.
    // A value that does not parse takes the type's to-default; an unknown
    // type code gives no values.
    static std::shared_ptr<KeyframeAnimation> keyframeAnimationFromDictionary(const JSONValue& dictionary);
    // The group of the members in array that can be built, each with its
    // timing keys set (defaults: begin 0, offset 0, repeat 1, duration 0.25,
    // no autoreverse, removed on completion, fill removed, speed 1); null
    // when none can. The group's timing comes from properties when it is an
    // object, with the same defaults except the duration, which defaults to
    // the latest end of its members: (begin + offset + duration x repeat) /
    // speed, autoreverse not counted.
    static std::shared_ptr<AnimationGroup> animationGroupFromArray(const JSONValue& array,
                                                                   const std::optional<JSONValue>& properties);

    // The copy of an element's animation to add to its layer when the ad is
    // first drawn at beginTime (Transaction::animationBeginTime()): the
    // markup's begin time counts from that moment, not from the layer's time
    // base. Null for null.
    static std::shared_ptr<const Animation> animationStartingAt(const std::shared_ptr<const Animation>& animation,
                                                                double beginTime);
};
