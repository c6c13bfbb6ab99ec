// A rich ad's markup from the ad server: JSON bytes read with the project's
// reader, then every value in it handed to every value reader, and every
// array (with its element's "ag" where there is one) to the animation-group
// builder. Besides crashes, hangs and leaks it checks what the builders
// promise whatever the markup: a group has members, no more than a group
// takes, a finite non-negative duration, and members whose times, repeat
// counts and speeds lie within the limits; applying it at any time must not
// trip the sanitizers (the layer sanitizes the values it shows).
#include "json/CJSONDeserializer.h"
#include "platform/animation/LayerState.h"
#include "tavo/flex/TavoFlexAdAnimations.h"
#include "tavo/flex/TavoFlexAdDictionaryParsing.h"

#include <QLoggingCategory>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Animations = TavoFlexAdAnimations;
using Parsing = TavoFlexAdDictionaryParsing;

// Values visited per input, so that a wide markup stays quick.
constexpr int maximumVisits = 4096;

void check(bool promise)
{
    if (!promise)
        std::abort();
}

bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

void checkTiming(const Animation& animation)
{
    check(within(animation.beginTime(), 0, Animations::maximumTime));
    check(within(animation.timeOffset(), 0, Animations::maximumTime));
    check(within(animation.repeatCount(), 0, Animations::maximumRepeatCount));
    check(within(animation.speed(), Animations::minimumSpeed, Animations::maximumSpeed));
    check(std::isfinite(animation.endTimeInParent()));
}

void readEveryKind(const JSONValue& value)
{
    Parsing::rectWithValue(value, {});
    Parsing::pointWithValue(value, {});
    Parsing::sizeWithValue(value, {});
    Parsing::colorWithValue(value, std::nullopt);
    Parsing::affineTransformWithValue(value, {});
    Parsing::transform3DWithValue(value, {});
    Parsing::floatWithValue(value, 0);
    Parsing::integerWithValue(value, 0);
    Parsing::boolWithValue(value, false);
    Parsing::timingFunctionWithValue(value, TimingFunction::Name::Linear);
    Parsing::fillModeWithValue(value, MediaTiming::FillMode::Removed);
    for (const char* type : {"F", "R", "P", "S", "AT", "T3", "X"})
        Parsing::valueOfType(QString::fromLatin1(type), value, &Animations::defaultAnimationToValueWithValueType);
}

void buildGroup(const JSONValue& array, const std::optional<JSONValue>& properties)
{
    const std::shared_ptr<AnimationGroup> group = Animations::animationGroupFromArray(array, properties);
    if (!group)
        return;
    check(!group->animations().empty());
    check(qsizetype(group->animations().size()) <= Animations::maximumGroupMembers);
    check(std::isfinite(group->duration()) && group->duration() >= 0);
    for (const std::shared_ptr<Animation>& member : group->animations())
        checkTiming(*member);
    checkTiming(*group);
    for (double time : {0.0, 0.5, 1.0, group->duration(), Animations::maximumTime}) {
        LayerState state;
        group->apply(state, time);
    }
}

void visit(const JSONValue& value)
{
    readEveryKind(value);
    if (value.isArray())
        buildGroup(value, std::nullopt);
    if (value.isObject()) {
        Animations::basicAnimationFromDictionary(value);
        Animations::keyframeAnimationFromDictionary(value);
        if (std::optional<JSONValue> members = value.value(u"a"))
            buildGroup(*members, value.value(u"ag"));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Unknown key paths are noted in the log; the fuzzer finds many.
    QLoggingCategory::setFilterRules(QStringLiteral("tavo.flex=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<JSONValue> markup = CJSONDeserializer::deserializer().deserialize(bytes);
    if (!markup)
        return 0;
    // Every value of the tree, parents first, up to the visit limit.
    std::vector<JSONValue> pending{*markup};
    for (int visits = 0; !pending.empty() && visits < maximumVisits; ++visits) {
        const JSONValue value = pending.back();
        pending.pop_back();
        visit(value);
        for (qsizetype i = 0; i < value.size(); ++i)
            pending.push_back(value.isArray() ? value.at(i) : value.valueAt(i));
    }
    return 0;
}
