/*
 * Checks how ad markup is parsed into layer animations: the default ends for each value type,
 * basic and keyframe members, groups and their computed duration, the caps on timing values and
 * member counts, and how a group's begin time is moved to the first drawing. Each table test
 * writes JSON text, parses it with markup(), passes it to one TavoFlexAdAnimations factory and
 * compares the result. Each row records __LINE__ so that SCOPED_TRACE names the row that failed.
 * Group cases go through group(), which takes a members array and optional group properties. The
 * last test runs on a manual clock so media time can be moved forward.
 */
#include "service/QtPrinters.h"
#include "support/ManualClockFixture.h"

#include "json/CJSONDeserializer.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"
#include "platform/core/Log.h"
#include "tavo/flex/TavoFlexAdAnimations.h"
#include "tavo/flex/TavoPlainView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testing;

namespace {

using Animations = TavoFlexAdAnimations;
using Fill = MediaTiming::FillMode;

// Parses fixture text. A parse failure fails the current test but still returns an empty
// JSONValue, so the factory under test gets input it cannot use and the test carries on.
JSONValue markup(const QByteArray& text)
{
    std::optional<JSONValue> value = CJSONDeserializer::deserializer().deserialize(text);
    EXPECT_TRUE(value) << "fixture is not JSON: " << text.constData();
    return value.value_or(JSONValue());
}

// Builds a group from a members array plus group properties when they are given. A null return
// means the array could not be used or none of its entries could be built.
std::shared_ptr<AnimationGroup> group(const char* members, const char* properties = nullptr)
{
    return Animations::animationGroupFromArray(markup(members),
                                               properties ? std::optional(markup(properties)) : std::nullopt);
}

TEST(TavoFlexAdAnimations, DefaultValuesByType)
{
    // The value-type codes are case-sensitive: the lower-case t3 gets no defaults, just like the
    // unknown X, while T3 gets identity matrices.
    const struct {
        int line;
        const char* type;
        std::optional<AnimationValue> from;
        std::optional<AnimationValue> to;
    } cases[] = {
        {__LINE__, "F", 0.0, 1.0},
        {__LINE__, "R", QRectF(), QRectF()},
        {__LINE__, "P", QPointF(), QPointF()},
        {__LINE__, "S", QSizeF(), QSizeF()},
        {__LINE__, "AT", QTransform(), QTransform()},
        {__LINE__, "T3", QMatrix4x4(), QMatrix4x4()},
        {__LINE__, "X", std::nullopt, std::nullopt},
        {__LINE__, "t3", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Animations::defaultAnimationFromValueWithValueType(QString::fromLatin1(c.type)), c.from);
        EXPECT_EQ(Animations::defaultAnimationToValueWithValueType(QString::fromLatin1(c.type)), c.to);
    }
}

TEST(TavoFlexAdAnimations, BasicMembersNeedAKnownKeyPathAndATypeAndDefaultTheirEnds)
{
    // A default-constructed TimingFunction is what a member gets when it has no tf code it
    // recognises; the rows call it linear.
    const TimingFunction linear;
    const struct {
        int line;
        const char* member;
        bool built;
        std::optional<AnimationValue> from;
        std::optional<AnimationValue> to;
        TimingFunction pacing;
    } cases[] = {
        {__LINE__, R"({"t": "B", "vt": "F"})", false, {}, {}, linear},                 // no key path
        {__LINE__, R"({"t": "B", "kp": "opacity"})", false, {}, {}, linear},           // no value type
        {__LINE__, R"({"t": "B", "kp": 3, "vt": "F"})", false, {}, {}, linear},
        {__LINE__, R"({"t": "B", "kp": "opacity", "vt": 1})", false, {}, {}, linear},
        {__LINE__, R"({"t": "B", "kp": "opacityy", "vt": "F"})", false, {}, {}, linear}, // unknown to layers
        {__LINE__, R"({"t": "B", "kp": "opacity", "vt": "F"})", true, 0.0, 1.0, linear},
        {__LINE__, R"({"t": "B", "kp": "opacity", "vt": "F", "fv": "0.5", "tv": 0.25})", true, 0.5, 0.25, linear},
        {__LINE__, R"({"t": "B", "kp": "bounds", "vt": "R", "fv": [1, 2, 3], "tv": [1, 2, 3, 4]})", true,
         QRectF(), QRectF(1, 2, 3, 4), linear},                                        // a short from is the zero rect
        {__LINE__, R"({"t": "B", "kp": "opacity", "vt": "X", "fv": 1})", true, std::nullopt, std::nullopt,
         linear},                                                                      // built without ends
        {__LINE__, R"({"t": "B", "kp": "opacity", "vt": "F", "tf": "io"})", true, 0.0, 1.0,
         TimingFunction::functionWithName(TimingFunction::Name::EaseInEaseOut)},
        {__LINE__, R"({"t": "B", "kp": "opacity", "vt": "F", "tf": "IO"})", true, 0.0, 1.0, linear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Log::Capture log;
        // The rows set these rules: kp and vt must both be strings, and kp must name a layer
        // property. fv and tv may be numbers or numeric strings. A three-number from rect falls
        // back to the zero rect. An unknown vt still builds the member, but with no ends. The tf
        // code is case-sensitive, so IO paces linearly.
        const std::shared_ptr<BasicAnimation> animation = Animations::basicAnimationFromDictionary(markup(c.member));
        // A row that must not build stops here, so the value checks below run only on built
        // members.
        ASSERT_EQ(animation != nullptr, c.built);
        if (!animation)
            continue;
        EXPECT_EQ(animation->fromValue(), c.from);
        EXPECT_EQ(animation->toValue(), c.to);
        EXPECT_EQ(animation->timingFunction(), c.pacing);
    }
}

TEST(TavoFlexAdAnimations, AnUnknownKeyPathIsLoggedOnce)
{
    Log::Capture log;
    // The only member is skipped, which leaves the group empty, so no group is built; exactly one
    // message must be logged about it.
    EXPECT_FALSE(group(R"([{"t": "B", "kp": "frame.wobble", "vt": "F"}])"));
    EXPECT_THAT(log.messages(), ElementsAre(QStringLiteral("Skipping the animation of an unknown key path \"frame.wobble\".")));
}

TEST(TavoFlexAdAnimations, KeyframeMembersAreCheckedWhole)
{
    const struct {
        int line;
        const char* extra; // keys besides "t", "kp": "opacity" and "vt"
        const char* type;
        qsizetype values;  // -1: dropped
    } cases[] = {
        {__LINE__, R"("vs": [0, 0.5, 1])", "F", 3},
        {__LINE__, R"("vs": 1)", "F", -1},                                        // values not an array
        {__LINE__, R"("kt": [0, 1])", "F", -1},                                   // no values
        {__LINE__, R"("vs": [0, 0.5, 1], "kt": [0, 0.5, 1])", "F", 3},
        {__LINE__, R"("vs": [0, 0.5, 1], "kt": [0, 0.5, 0.9])", "F", -1},         // must end at 1
        {__LINE__, R"("vs": [0, 0.5, 1], "kt": [0.1, 0.5, 1])", "F", -1},         // must start at 0
        {__LINE__, R"("vs": [], "kt": [])", "F", -1},                             // empty key times
        {__LINE__, R"("vs": [0, 1], "kt": ["0", "1"])", "F", -1},                 // numeric strings rejected
        {__LINE__, R"("vs": [0, 0.5, 1], "kt": [0, 1])", "F", -1},                // one per value
        {__LINE__, R"("vs": [0, 0.5, 1], "kt": {})", "F", -1},
        {__LINE__, R"("vs": [0, 0.5, 1], "tfs": ["i", "o"])", "F", 3},
        {__LINE__, R"("vs": [0, 0.5, 1], "tfs": ["i", "o", "io"])", "F", -1},     // one per interval
        {__LINE__, R"("vs": [0, 0.5, 1], "tfs": ["i", 2])", "F", -1},
        {__LINE__, R"("vs": [0, 0.5, 1], "tfs": "i")", "F", -1},
        {__LINE__, R"("vs": [0, "x", null])", "F", 3},                            // unparsed values take the to-default
        {__LINE__, R"("vs": [0, 0.5, 1])", "Z", 0},                               // unknown type: no values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // For type F and the extra "vs": [0, 0.5, 1], this gives {"t": "K", "kp": "opacity", "vt":
        // "F", "vs": [0, 0.5, 1]}.
        const QByteArray text = QByteArray(R"({"t": "K", "kp": "opacity", "vt": ")") + c.type + "\", " + c.extra + "}";
        const std::shared_ptr<KeyframeAnimation> animation = Animations::keyframeAnimationFromDictionary(markup(text));
        // A null member maps to -1 so that dropped and built rows share one column. The rows
        // require kt to run from exactly 0 to exactly 1 with one number per value, and tfs to be
        // an array of string codes with one per interval between values.
        EXPECT_EQ(animation ? animation->values().size() : -1, c.values);
    }
}

TEST(TavoFlexAdAnimations, KeyframeMembersCarryTheirValuesTimesAndPacing)
{
    // The short point [1] becomes the zero point, and the string "5" is read as a number, unlike
    // numeric strings in kt. Two tfs codes match the two intervals between three values.
    const auto animation = Animations::keyframeAnimationFromDictionary(markup(
        R"({"t": "K", "kp": "position", "vt": "P", "vs": [[0, 0], [1], [4, "5"]], "kt": [0, 0.25, 1], "tfs": ["io", "X"]})"));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->keyPath(), QStringLiteral("position"));
    EXPECT_THAT(animation->values(),
                ElementsAre(AnimationValue(QPointF(0, 0)), AnimationValue(QPointF()), AnimationValue(QPointF(4, 5))));
    EXPECT_THAT(animation->keyTimes(), ElementsAre(0.0, 0.25, 1.0));
    EXPECT_THAT(animation->timingFunctions(),
                ElementsAre(TimingFunction::functionWithName(TimingFunction::Name::EaseInEaseOut), TimingFunction()))
        << "an unknown code paces linearly";
}

TEST(TavoFlexAdAnimations, AGroupLastsUntilItsLatestMemberEnds)
{
    // Members animate opacity; only their timing keys differ.
    const struct {
        int line;
        const char* members;
        const char* properties;
        // A group lasts until its latest member ends. A member ends at (begin time + time offset +
        // duration x repeat count) / speed. For example, d 1, rc 2, s 2 gives 1 x 2 / 2 = 1, and
        // to 0.5 with d 1 gives 1.5. Autoreverse does not double a pass.
        double duration;
    } cases[] = {
        {__LINE__, R"([{"d": 1}, {"bt": 0.5, "d": 1}])", nullptr, 1.5},
        {__LINE__, R"([{"bt": 0.5, "d": 1}, {"d": 1}])", nullptr, 1.5},      // the latest, not the last
        {__LINE__, R"([{}])", nullptr, 0.25},                                 // the member's default duration
        {__LINE__, R"([{"d": 1, "rc": 2, "s": 2}])", nullptr, 1.0},
        {__LINE__, R"([{"to": 0.5, "d": 1}])", nullptr, 1.5},
        {__LINE__, R"([{"ar": true, "d": 1}])", nullptr, 1.0},                // one pass per repeat
        {__LINE__, R"([{"d": 1}])", R"({"d": 3})", 3.0},                     // the group's own duration wins
        {__LINE__, R"([{"d": 1}])", R"({"bt": 2})", 1.0},
        {__LINE__, R"([{"d": 1}])", R"([3])", 1.0},                          // properties that are no object
        // Limits: times, repeat counts and speeds are bounded before the end is computed.
        {__LINE__, R"([{"bt": 1e30, "d": 1}])", nullptr, 3601.0},
        {__LINE__, R"([{"bt": -5, "d": 1}])", nullptr, 1.0},
        {__LINE__, R"([{"d": "1e999"}])", nullptr, 3600.0},
        {__LINE__, R"([{"d": -1}])", nullptr, 0.0},
        {__LINE__, R"([{"d": 1, "rc": 1e30}])", nullptr, 10000.0},
        {__LINE__, R"([{"d": 1, "rc": -3}])", nullptr, 0.0},
        {__LINE__, R"([{"d": 1, "s": 0}])", nullptr, 1.0},                   // speed 0 reads as 1
        {__LINE__, R"([{"d": 1, "s": -2}])", nullptr, 1.0},
        {__LINE__, R"([{"d": 1, "s": 1e-9}])", nullptr, 100.0},
        {__LINE__, R"([{"d": 1, "s": 1e9}])", nullptr, 0.01},
        {__LINE__, R"([{"d": 1}])", R"({"d": 1e40})", 3600.0},
    };
    // The worked limits: bt 1e30 is capped at 3600, so the end is 3601. Negative times and repeat
    // counts become 0. d "1e999" is capped at 3600 and rc at 10000. Speed stays between 0.01 and
    // 100, with 0 and negative speeds read as 1. A group duration of 1e40 is also capped at 3600.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each member gets the keys it needs to be built.
        QByteArray members = c.members;
        // Puts the required keys after each opening brace. [{}] first becomes [{"t": "B", "kp":
        // "opacity", "vt": "F", }], and the next replace removes the trailing comma. The group
        // properties are passed on unchanged.
        members.replace("{", R"({"t": "B", "kp": "opacity", "vt": "F", )");
        members.replace(", }", "}");
        const std::shared_ptr<AnimationGroup> built = group(members.constData(), c.properties);
        ASSERT_TRUE(built);
        EXPECT_FLOAT_EQ(float(built->duration()), float(c.duration));
        // Every member's end must stay finite, so the caps apply to each member and not only to
        // the group's duration.
        for (const auto& member : built->animations())
            EXPECT_TRUE(std::isfinite(member->endTimeInParent()));
    }
}

TEST(TavoFlexAdAnimations, MembersAndGroupTakeEveryTimingKey)
{
    // The first member sets every timing key. The group properties give rc and ar as strings and
    // roc as 0, and the checks below show these read as 3, true and false.
    const auto built = group(
        R"([{"t": "B", "kp": "opacity", "vt": "F", "bt": 0.5, "to": 0.125, "rc": 2, "d": 1, "ar": true, "roc": false, "fm": "fb", "s": 2},
            {"t": "K", "kp": "opacity", "vt": "F", "vs": [0, 1]}])",
        R"({"bt": 1, "to": 0.5, "rc": "3", "ar": "yes", "roc": 0, "fm": "f", "s": 0.5})");
    ASSERT_TRUE(built);
    ASSERT_EQ(built->animations().size(), 2u);
    const Animation& first = *built->animations()[0];
    EXPECT_EQ(first.beginTime(), 0.5);
    EXPECT_EQ(first.timeOffset(), 0.125);
    EXPECT_EQ(first.repeatCount(), 2);
    EXPECT_EQ(first.duration(), 1);
    EXPECT_TRUE(first.autoreverses());
    EXPECT_FALSE(first.isRemovedOnCompletion());
    EXPECT_EQ(first.fillMode(), Fill::Both);
    EXPECT_EQ(first.speed(), 2);
    // The defaults of a member that gives no timing keys.
    const Animation& second = *built->animations()[1];
    EXPECT_EQ(second.beginTime(), 0);
    EXPECT_EQ(second.timeOffset(), 0);
    EXPECT_EQ(second.repeatCount(), 1);
    EXPECT_EQ(second.duration(), 0.25);
    EXPECT_FALSE(second.autoreverses());
    EXPECT_TRUE(second.isRemovedOnCompletion());
    EXPECT_EQ(second.fillMode(), Fill::Removed);
    EXPECT_EQ(second.speed(), 1);
    // The group: (0.5 + 0.125 + 1 x 2) / 2 is the latest end.
    EXPECT_FLOAT_EQ(float(built->duration()), 1.3125f);
    // The group's own bt, to, rc and speed leave its computed duration alone; with no d given, it
    // takes the latest member end.
    EXPECT_EQ(built->beginTime(), 1);
    EXPECT_EQ(built->timeOffset(), 0.5);
    EXPECT_EQ(built->repeatCount(), 3);
    EXPECT_TRUE(built->autoreverses());
    EXPECT_FALSE(built->isRemovedOnCompletion());
    EXPECT_EQ(built->fillMode(), Fill::Forwards);
    EXPECT_EQ(built->speed(), 0.5);
}

TEST(TavoFlexAdAnimations, AGroupNeedsAMemberAndTakesABoundedNumber)
{
    // No group is built for an empty array, a non-array, or entries that are all unusable: a
    // number, null, the lower-case type b, an array as type, and an entry with no type.
    EXPECT_FALSE(group(R"([])"));
    EXPECT_FALSE(group(R"({"t": "B"})")) << "not an array";
    EXPECT_FALSE(group(R"([1, null, {"t": "b", "kp": "opacity", "vt": "F"}, {"t": ["B"]}, {"kp": "opacity"}])"));
    EXPECT_FALSE(group(R"([{"t": "K", "kp": "opacity", "vt": "F"}])")) << "a keyframe member without values";

    // One entry more than a group takes: the last one is ignored, with a note.
    QByteArray many = "[";
    // The loop runs up to maximumGroupMembers inclusive, so there is one entry too many. Each
    // entry's bt equals its index, so a kept last entry with bt maximumGroupMembers - 1 shows that
    // the extra entry is cut from the end.
    for (qsizetype i = 0; i <= Animations::maximumGroupMembers; ++i)
        many += QByteArray(i ? "," : "") + R"({"t": "B", "kp": "opacity", "vt": "F", "bt": )" + QByteArray::number(i) + "}";
    many += "]";
    Log::Capture log;
    const auto built = group(many.constData());
    ASSERT_TRUE(built);
    EXPECT_EQ(qsizetype(built->animations().size()), Animations::maximumGroupMembers);
    EXPECT_EQ(built->animations().back()->beginTime(), double(Animations::maximumGroupMembers - 1));
    EXPECT_EQ(log.messages().size(), 1);

    // A keyframe member with more values than allowed is dropped.
    QByteArray values = "[0";
    // A leading 0 plus maximumKeyframeValues ones is one value over the limit. With its only
    // member dropped, the group is not built.
    for (qsizetype i = 0; i < Animations::maximumKeyframeValues; ++i)
        values += ",1";
    values += "]";
    EXPECT_FALSE(group(QByteArray(R"([{"t": "K", "kp": "opacity", "vt": "F", "vs": )" + values + "}]").constData()));
}

class TavoFlexAdAnimationStart : public ManualClockTest { };

// The markup's begin time counts from the ad's first drawing, however long
// the layer's time base has been running.
TEST_F(TavoFlexAdAnimationStart, TheMarkupsBeginTimeCountsFromTheFirstDrawing)
{
    // A null animation gives nothing to start.
    EXPECT_FALSE(Animations::animationStartingAt(nullptr, 5));

    const auto fade = group(R"([{"t": "B", "kp": "opacity", "vt": "F", "fv": 0, "tv": 1, "d": 1}])", R"({"bt": 1})");
    ASSERT_TRUE(fade);
    // The clock moves 1000 s before the view exists, so media time at the first drawing is far
    // from zero and the begin time has to be measured from that drawing.
    clock.advance(1000);
    TavoPlainView element(QRectF(0, 0, 10, 10));
    element.setAnimation(fade);
    element.viewDidAppear();
    const double drawn = Transaction::currentMediaTime();
    // Half a second after the first drawing, the group's begin time of 1 has not yet come, so the
    // layer shows opacity 1 rather than the fade's starting 0.
    EXPECT_EQ(element.layer()->presentationAt(drawn + 0.5).opacity, 1.0) << "not begun yet";
    // At 1.5 s the member is 0.5 s into its one-second fade from 0 to 1, so opacity is 0.5.
    EXPECT_DOUBLE_EQ(element.layer()->presentationAt(drawn + 1.5).opacity, 0.5);
    EXPECT_EQ(fade->beginTime(), 1) << "the element's animation is left as built";
}

} // namespace
