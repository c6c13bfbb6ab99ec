/*
 * Turns an element's animation markup into one AnimationGroup. Each entry of the array goes
 * through memberFromEntry, which picks the basic or keyframe builder by "t"; readTiming then reads
 * and bounds the shared timing keys and applyTiming writes them onto the member. The group keeps
 * the latest member end and uses it as its default duration, so without an "ag" object it runs
 * until every member has finished. The helpers in the anonymous namespace hold no state; the
 * class's limits are the only values they share.
 */
#include "TavoFlexAdAnimations.h"

#include "TavoFlexAdDictionaryParsing.h"
#include "platform/animation/LayerKeyPath.h"
#include "tavo/service/TavoLogCategories.h"

#include <algorithm>
#include <cmath>

namespace {

using Parsing = TavoFlexAdDictionaryParsing;

// The duration a member gets when "d" is absent or unreadable; a group's fallback duration is
// computed from its members instead.
constexpr float defaultMemberDuration = 0.25f;

std::optional<JSONValue> member(const JSONValue& dictionary, QStringView key)
{
    // An absent key gives nothing, which the Parsing readers below turn into their fallback.
    return dictionary.value(key);
}

// ---- Timing keys, bounded before anything is computed from them ----

// A time in seconds: NaN gives fallback, the rest is clamped to 0...maximumTime.
float boundedTime(float time, float fallback)
{
    // Infinities pass this check and are clamped: plus infinity becomes maximumTime, minus
    // infinity becomes 0.
    if (std::isnan(time))
        return fallback;
    return std::clamp(time, 0.0f, float(TavoFlexAdAnimations::maximumTime));
}

float boundedRepeatCount(float count)
{
    // NaN reads as one pass; a negative count becomes 0 and a huge one maximumRepeatCount.
    if (std::isnan(count))
        return 1;
    return std::clamp(count, 0.0f, float(TavoFlexAdAnimations::maximumRepeatCount));
}

// A speed of 0 would freeze the animation and make its end infinite, a
// negative one run it backwards from an end that never comes: both read as 1.
float boundedSpeed(float speed)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also reads as 1.
    if (!(speed > 0))
        return 1;
    return std::clamp(speed, float(TavoFlexAdAnimations::minimumSpeed), float(TavoFlexAdAnimations::maximumSpeed));
}

// The timing keys shared by members and groups, with their defaults.
struct Timing {
    float beginTime = 0;
    float timeOffset = 0;
    float repeatCount = 1;
    float duration = defaultMemberDuration;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    MediaTiming::FillMode fillMode = MediaTiming::FillMode::Removed;
    float speed = 1;

    // The end of the active time in the parent's time, one pass per repeat.
    double endTime() const
    {
        // Example: begin 1, offset 0, duration 0.5, repeat 2, speed 2 gives (1 + 0 + 0.5 x 2) / 2
        // = 1. After readTiming the speed is at least minimumSpeed, so the division stays finite.
        return (double(beginTime) + double(timeOffset) + double(duration) * double(repeatCount)) / double(speed);
    }
};

// Reads the timing keys of dictionary (none when it is not an object);
// duration defaults to defaultDuration.
Timing readTiming(const std::optional<JSONValue>& dictionary, float defaultDuration)
{
    Timing timing;
    if (!dictionary || !dictionary->isObject()) {
        // Only the duration differs from the member defaults; this is how a group with no "ag"
        // object takes its members' latest end.
        timing.duration = defaultDuration;
        return timing;
    }
    const JSONValue& d = *dictionary;
    timing.beginTime = boundedTime(Parsing::floatWithValue(member(d, u"bt"), 0), 0);
    timing.timeOffset = boundedTime(Parsing::floatWithValue(member(d, u"to"), 0), 0);
    timing.repeatCount = boundedRepeatCount(Parsing::floatWithValue(member(d, u"rc"), 1));
    const std::optional<JSONValue> duration = member(d, u"d");
    // A "d" that is present is read with defaultDuration as its fallback, and a NaN result is
    // bounded back to it.
    timing.duration = duration ? boundedTime(Parsing::floatWithValue(duration, defaultDuration), defaultDuration)
                               : defaultDuration;
    timing.autoreverses = Parsing::boolWithValue(member(d, u"ar"), false);
    timing.removedOnCompletion = Parsing::boolWithValue(member(d, u"roc"), true);
    timing.fillMode = Parsing::fillModeWithValue(member(d, u"fm"), MediaTiming::FillMode::Removed);
    timing.speed = boundedSpeed(Parsing::floatWithValue(member(d, u"s"), 1));
    return timing;
}

void applyTiming(Animation& animation, const Timing& timing)
{
    animation.setBeginTime(timing.beginTime);
    animation.setTimeOffset(timing.timeOffset);
    animation.setRepeatCount(timing.repeatCount);
    animation.setDuration(timing.duration);
    animation.setAutoreverses(timing.autoreverses);
    animation.setRemovedOnCompletion(timing.removedOnCompletion);
    animation.setFillMode(timing.fillMode);
    animation.setSpeed(timing.speed);
}

// The key path of a member, or nothing when it is not a string naming a
// property that layers have (logged: the ad's author wants to know).
std::optional<QString> knownKeyPath(const JSONValue& dictionary)
{
    const std::optional<JSONValue> keyPath = member(dictionary, u"kp");
    // A missing or non-string key path drops the member silently; only a string naming no layer
    // property is logged.
    if (!keyPath || !keyPath->isString())
        return std::nullopt;
    const QString path = keyPath->toString();
    if (!LayerKeyPath::find(path)) {
        // The path is cut to 64 characters so a long markup string cannot flood the log.
        qCWarning(lcTavoFlex).noquote()
            << QStringLiteral("Skipping the animation of an unknown key path \"%1\".").arg(path.left(64));
        return std::nullopt;
    }
    return path;
}

std::optional<QString> valueType(const JSONValue& dictionary)
{
    const std::optional<JSONValue> type = member(dictionary, u"vt");
    return type && type->isString() ? std::optional(type->toString()) : std::nullopt;
}

bool isNumber(const JSONValue& value)
{
    // Booleans are accepted wherever this check asks for a number.
    return value.isNumber() || value.isBool();
}

// "kt", when given: a non-empty array of numbers from exactly 0 to exactly 1.
bool keyTimesAreUsable(const JSONValue& keyTimes)
{
    // An empty "kt" is rejected here, before at(0) and the last entry are read below.
    if (!keyTimes.isArray() || keyTimes.size() == 0)
        return false;
    for (qsizetype i = 0; i < keyTimes.size(); ++i) {
        if (!isNumber(keyTimes.at(i)))
            return false;
    }
    // Exact comparison: [0, 0.5, 1] passes, [0.001, 1] and [0, 0.999] do not; the interior values
    // are not checked for order or range.
    return keyTimes.at(0).toDouble() == 0.0 && keyTimes.at(keyTimes.size() - 1).toDouble() == 1.0;
}

// "tfs", when given: an array of strings.
bool timingCodesAreUsable(const JSONValue& codes)
{
    if (!codes.isArray())
        return false;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (!codes.at(i).isString())
            return false;
    }
    return true;
}

// The member of one entry of an element's "a", without its timing keys.
std::shared_ptr<Animation> memberFromEntry(const JSONValue& entry)
{
    // An entry without a string "t" gives nothing, and the group skips it.
    const std::optional<JSONValue> type = member(entry, u"t");
    if (!type || !type->isString())
        return nullptr;
    const QString code = type->toString();
    if (code == u"B")
        return TavoFlexAdAnimations::basicAnimationFromDictionary(entry);
    if (code == u"K")
        return TavoFlexAdAnimations::keyframeAnimationFromDictionary(entry);
    // Any other type code is skipped the same way.
    return nullptr;
}

} // namespace

// ---- Default values ----

std::optional<AnimationValue> TavoFlexAdAnimations::defaultAnimationFromValueWithValueType(const QString& type)
{
    // Only "F" differs between from and to defaults; every other code shares the to-default.
    if (type == u"F")
        return 0.0;
    return defaultAnimationToValueWithValueType(type);
}

std::optional<AnimationValue> TavoFlexAdAnimations::defaultAnimationToValueWithValueType(const QString& type)
{
    if (type == u"F")
        return 1.0;
    if (type == u"R")
        return QRectF();
    if (type == u"P")
        return QPointF();
    if (type == u"S")
        return QSizeF();
    if (type == u"AT")
        return QTransform();
    if (type == u"T3")
        return QMatrix4x4();
    return std::nullopt;
}

// ---- Members ----

std::shared_ptr<BasicAnimation> TavoFlexAdAnimations::basicAnimationFromDictionary(const JSONValue& dictionary)
{
    const std::optional<QString> type = valueType(dictionary);
    // Checked before the key path, so a member with no value type is dropped without a log line.
    if (!type)
        return nullptr;
    const std::optional<QString> keyPath = knownKeyPath(dictionary);
    if (!keyPath)
        return nullptr;
    auto animation = BasicAnimation::animationWithKeyPath(*keyPath);
    animation->setFromValue(
        Parsing::valueOfType(*type, member(dictionary, u"fv"), &defaultAnimationFromValueWithValueType));
    animation->setToValue(Parsing::valueOfType(*type, member(dictionary, u"tv"), &defaultAnimationToValueWithValueType));
    animation->setTimingFunction(
        Parsing::timingFunctionWithValue(member(dictionary, u"tf"), TimingFunction::Name::Linear));
    return animation;
}

std::shared_ptr<KeyframeAnimation> TavoFlexAdAnimations::keyframeAnimationFromDictionary(const JSONValue& dictionary)
{
    const std::optional<QString> type = valueType(dictionary);
    const std::optional<JSONValue> values = member(dictionary, u"vs");
    // The size limit is checked before any value is parsed, so an oversized "vs" costs no parsing.
    if (!type || !values || !values->isArray() || values->size() > maximumKeyframeValues)
        return nullptr;
    const std::optional<JSONValue> keyTimes = member(dictionary, u"kt");
    if (keyTimes && !keyTimesAreUsable(*keyTimes))
        return nullptr;
    const std::optional<JSONValue> timingCodes = member(dictionary, u"tfs");
    if (timingCodes && !timingCodesAreUsable(*timingCodes))
        return nullptr;
    // The lengths are compared only after both arrays passed their own checks: with a "kt" of 3
    // entries, "vs" must have 3 values and "tfs", when given, 2 codes.
    if (keyTimes && keyTimes->size() != values->size())
        return nullptr;
    if (timingCodes && timingCodes->size() != values->size() - 1)
        return nullptr;
    // The key path comes last, so a member that fails a structural check is dropped without
    // logging.
    const std::optional<QString> keyPath = knownKeyPath(dictionary);
    if (!keyPath)
        return nullptr;

    auto animation = KeyframeAnimation::animationWithKeyPath(*keyPath);
    std::vector<AnimationValue> parsed;
    for (qsizetype i = 0; i < values->size(); ++i) {
        // An unknown type code gives no value at all, so no values.
        if (auto value = Parsing::valueOfType(*type, values->at(i), &defaultAnimationToValueWithValueType))
            parsed.push_back(std::move(*value));
    }
    animation->setValues(std::move(parsed));
    if (keyTimes) {
        std::vector<double> times;
        for (qsizetype i = 0; i < keyTimes->size(); ++i)
            times.push_back(keyTimes->at(i).toDouble());
        animation->setKeyTimes(std::move(times));
    }
    if (timingCodes) {
        std::vector<TimingFunction> functions;
        for (qsizetype i = 0; i < timingCodes->size(); ++i)
            functions.push_back(Parsing::timingFunctionWithValue(timingCodes->at(i), TimingFunction::Name::Linear));
        animation->setTimingFunctions(std::move(functions));
    }
    return animation;
}

// ---- Group ----

std::shared_ptr<AnimationGroup> TavoFlexAdAnimations::animationGroupFromArray(const JSONValue& array,
                                                                             const std::optional<JSONValue>& properties)
{
    if (!array.isArray())
        return nullptr;
    std::vector<std::shared_ptr<Animation>> members;
    float endTime = 0;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Checked before an entry is read, so entries that fail to build do not count toward the
        // limit, and the warning appears only when a further entry follows 64 built members.
        if (qsizetype(members.size()) == maximumGroupMembers) {
            qCWarning(lcTavoFlex).noquote()
                << QStringLiteral("Ignoring the animations of an element after the first %1.").arg(maximumGroupMembers);
            break;
        }
        const JSONValue entry = array.at(i);
        std::shared_ptr<Animation> animation = memberFromEntry(entry);
        if (!animation)
            continue;
        // Timing keys are read here rather than in the builders, which read only their own keys.
        const Timing timing = readTiming(entry, defaultMemberDuration);
        applyTiming(*animation, timing);
        const double end = timing.endTime();
        // Keeps the largest end seen: members ending at 1.5 and 0.75 leave endTime at 1.5.
        // Starting from 0, a group whose members all end at 0 gets duration 0.
        if (!(end < endTime))
            endTime = float(end);
        members.push_back(std::move(animation));
    }
    // With no buildable member no group is made, so the element gets no animation.
    if (members.empty())
        return nullptr;

    auto group = AnimationGroup::animation();
    group->setAnimations(std::move(members));
    // With no "ag" object, or one without "d", the group's duration is the latest member end,
    // passed in as the default duration.
    applyTiming(*group, readTiming(properties, endTime));
    return group;
}

std::shared_ptr<const Animation> TavoFlexAdAnimations::animationStartingAt(const std::shared_ptr<const Animation>& animation,
                                                                          double beginTime)
{
    if (!animation)
        return nullptr;
    // A copy, so the stored animation keeps the markup's begin time.
    std::shared_ptr<Animation> started = animation->copy();
    // Example: a first drawing at animation time 120.0 and a markup begin time of 0.5 give a begin
    // time of 120.5.
    started->setBeginTime(beginTime + animation->beginTime());
    return started;
}
