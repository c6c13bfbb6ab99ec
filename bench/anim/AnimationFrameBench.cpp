// The CPU cost of one animated frame of a 320 x 48 banner with a few animated
// subviews, against the 16.7 ms a 60 Hz frame may take: presentation values
// alone, presentation plus item updates, and the whole frame with an
// offscreen render of the banner's region. Time comes from a manual clock
// advanced by one frame per iteration, so the animations are always running.
#include "platform/animation/AnimationGroup.h"
#include "platform/animation/BasicAnimation.h"
#include "platform/animation/DisplayLink.h"
#include "platform/animation/KeyframeAnimation.h"
#include "platform/view/Label.h"
#include "platform/core/ManualClock.h"
#include "platform/graphics/Transform3D.h"
#include "platform/view/View.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double repeatForever = std::numeric_limits<double>::infinity();
// One frame at 60 Hz; each figure reported is the cost of one frame, to be
// read against this budget (16.7 ms).
constexpr double frameBudgetSeconds = 1.0 / 60;

std::shared_ptr<Animation> slideAndFade()
{
    auto slide = BasicAnimation::animationWithKeyPath("position.x");
    slide->setFromValue(40.0);
    slide->setToValue(280.0);
    slide->setDuration(1.5);
    slide->setTimingFunction(TimingFunction::functionWithName(TimingFunction::Name::EaseInEaseOut));
    auto fade = KeyframeAnimation::animationWithKeyPath("opacity");
    fade->setValues({0.0, 1.0, 1.0, 0.0});
    fade->setKeyTimes({0, 0.2, 0.8, 1});
    fade->setDuration(1.5);
    auto group = AnimationGroup::animation();
    group->setAnimations({slide, fade});
    group->setDuration(1.5);
    group->setRepeatCount(repeatForever);
    return group;
}

std::shared_ptr<Animation> pulseForever()
{
    auto pulse = KeyframeAnimation::animationWithKeyPath("transform");
    pulse->setValues({Transform3D::identity(), Transform3D::scale(1.4, 1.4, 1), Transform3D::identity()});
    pulse->setDuration(0.8);
    pulse->setRepeatCount(repeatForever);
    return pulse;
}

std::shared_ptr<Animation> spin()
{
    auto spin = BasicAnimation::animationWithKeyPath("transform.rotation");
    spin->setFromValue(0.0);
    spin->setToValue(2 * M_PI);
    spin->setDuration(2);
    spin->setRepeatCount(repeatForever);
    return spin;
}

// A banner like a rich ad's: a background, a text line, an image-sized
// block and a highlight, each animated, in an unindexed scene as the
// application's.
class AnimatedBanner {
public:
    AnimatedBanner()
        : root(QRectF(0, 0, 320, 48))
    {
        Clock::setCurrent(&clock);
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        root.setBackgroundColor(Color::colorWithRed(0.1, 0.2, 0.5, 1));
        auto* label = root.addSubview(std::make_unique<Label>(QRectF(60, 4, 200, 20)));
        label->setText(QStringLiteral("Boing! Tap here for more sounds"));
        label->setTextColor(Color::whiteColor());
        label->setBackgroundColor(Color::clearColor());
        View* icon = root.addSubview(std::make_unique<View>(QRectF(8, 8, 32, 32)));
        icon->setBackgroundColor(Color::colorWithRed(1, 0.8, 0, 1));
        View* badge = root.addSubview(std::make_unique<View>(QRectF(280, 12, 24, 24)));
        badge->setBackgroundColor(Color::colorWithRed(0.9, 0.1, 0.1, 1));
        View* shine = root.addSubview(std::make_unique<View>(QRectF(0, 0, 40, 48)));
        shine->setBackgroundColor(Color::colorWithWhite(1, 0.3));
        label->layer()->addAnimation(slideAndFade());
        icon->layer()->addAnimation(pulseForever());
        badge->layer()->addAnimation(spin());
        shine->layer()->addAnimation(slideAndFade());
        animated = {label, icon, badge, shine};
        scene.addItem(&root);
    }

    ~AnimatedBanner()
    {
        scene.removeItem(&root);
        Clock::setCurrent(nullptr);
    }

    void renderRegion(double scale)
    {
        QPainter painter(&image(scale));
        scene.render(&painter, QRectF(), QRectF(0, 0, 320, 48));
    }

    QImage& image(double scale)
    {
        const QSize size(int(320 * scale), int(48 * scale));
        if (m_image.size() != size)
            m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        return m_image;
    }

    ManualClock clock;
    QGraphicsScene scene;
    View root;
    std::vector<View*> animated;

private:
    QImage m_image;
};

// The timing model alone: the presentation of each animated layer.
void presentation(benchmark::State& state)
{
    AnimatedBanner banner;
    double time = 0;
    for (auto _ : state) {
        time += frameBudgetSeconds;
        for (View* view : banner.animated)
            benchmark::DoNotOptimize(view->layer()->presentationAt(time));
    }
}
BENCHMARK(presentation);

// One display-link frame: presentation values pushed into the items.
void frameUpdate(benchmark::State& state)
{
    AnimatedBanner banner;
    for (auto _ : state)
        banner.clock.advance(frameBudgetSeconds);
}
BENCHMARK(frameUpdate);

// The whole frame: the update plus an offscreen render of the banner at
// 1 and 2 device pixels per point.
void frameWithRender(benchmark::State& state)
{
    AnimatedBanner banner;
    const double scale = double(state.range(0));
    for (auto _ : state) {
        banner.clock.advance(frameBudgetSeconds);
        banner.renderRegion(scale);
    }
}
BENCHMARK(frameWithRender)->Arg(1)->Arg(2);

// A frame of the banner flip (cached images turning in perspective).
void flipFrame(benchmark::State& state)
{
    AnimatedBanner banner;
    View container(QRectF(0, 0, 320, 48));
    banner.scene.removeItem(&banner.root);
    banner.scene.addItem(&container);
    container.addSubview(&banner.root);
    for (auto _ : state) {
        if (!container.layer()->animationForKey(QStringLiteral("transition"))) {
            state.PauseTiming();
            View::beginAnimations(QStringLiteral("newTavoAd"), nullptr);
            View::setAnimationDuration(0.7);
            View::setAnimationTransition(View::AnimationTransition::FlipFromRight, &container, true);
            View::commitAnimations();
            state.ResumeTiming();
        }
        banner.clock.advance(frameBudgetSeconds);
        banner.renderRegion(2);
    }
    (void)container.subviews().front()->removeFromSuperview().release();
    banner.scene.removeItem(&container);
    banner.scene.addItem(&banner.root);
}
BENCHMARK(flipFrame);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
