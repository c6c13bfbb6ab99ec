// Timing settings and values as a rich ad's markup may give them (any
// double, NaN and infinities included) on a group of a basic and a keyframe
// animation, sampled and run on a manual clock: nothing may crash or hang,
// the presentation stays drawable, and each animation stops at most once.
#include "platform/animation/AnimationGroup.h"
#include "platform/animation/BasicAnimation.h"
#include "platform/animation/KeyframeAnimation.h"
#include "platform/animation/Layer.h"
#include "platform/core/ManualClock.h"
#include "platform/graphics/Transform3D.h"

#include <QGuiApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

double anyDouble(FuzzedDataProvider& input)
{
    double value = 0;
    const auto bytes = input.ConsumeBytes<std::uint8_t>(sizeof value);
    if (!bytes.empty()) // an exhausted input gives no bytes and a null data()
        std::memcpy(&value, bytes.data(), bytes.size());
    return value;
}

void applyTiming(FuzzedDataProvider& input, Animation& animation)
{
    animation.setBeginTime(anyDouble(input));
    animation.setTimeOffset(anyDouble(input));
    animation.setDuration(anyDouble(input));
    animation.setRepeatCount(anyDouble(input));
    animation.setRepeatDuration(anyDouble(input));
    animation.setSpeed(anyDouble(input));
    animation.setAutoreverses(input.ConsumeBool());
    animation.setRemovedOnCompletion(input.ConsumeBool());
    animation.setFillMode(MediaTiming::FillMode(input.ConsumeIntegralInRange(0, 3)));
    if (input.ConsumeBool()) {
        animation.setTimingFunction(TimingFunction::functionWithControlPoints(
            anyDouble(input), anyDouble(input), anyDouble(input), anyDouble(input)));
    }
}

bool drawable(const LayerState& state)
{
    const float* m = state.transform.constData();
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i]))
            return false;
    }
    return std::isfinite(state.position.x()) && std::isfinite(state.position.y())
        && std::isfinite(state.bounds.width()) && state.bounds.width() >= 0
        && state.opacity >= 0 && state.opacity <= 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ManualClock clock;
    Clock::setCurrent(&clock);
    int stops = 0;
    {
        Layer layer;
        auto move = BasicAnimation::animationWithKeyPath(input.ConsumeBool() ? "position" : "bounds.size");
        move->setFromValue(QPointF(anyDouble(input), anyDouble(input)));
        move->setToValue(QPointF(anyDouble(input), anyDouble(input)));
        applyTiming(input, *move);
        auto frames = KeyframeAnimation::animationWithKeyPath("transform");
        frames->setValues({Transform3D::scale(anyDouble(input), anyDouble(input)), Transform3D::identity(),
                           Transform3D::rotation(anyDouble(input), 0, 0, 1)});
        frames->setKeyTimes({anyDouble(input), anyDouble(input), anyDouble(input)});
        applyTiming(input, *frames);
        auto group = AnimationGroup::animation();
        group->setAnimations({move, frames});
        applyTiming(input, *group);
        group->setDidStop([&stops](Animation&, bool) { ++stops; });
        layer.addAnimation(group, "group");

        // Bounded steps: the manual clock delivers every 60 Hz frame of a
        // running animation, so the total time covered stays modest.
        for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
            clock.advance(input.ConsumeFloatingPointInRange(0.0, 5.0));
            if (!drawable(layer.presentation()) || !drawable(layer.presentationAt(anyDouble(input))))
                std::abort();
        }
        layer.removeAllAnimations();
        clock.runDue();
    }
    Clock::setCurrent(nullptr);
    if (stops > 1)
        std::abort();
    return 0;
}
