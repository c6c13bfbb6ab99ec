#include "platform/animation/DisplayLink.h"
#include "platform/animation/FlipTransitionEffect.h"
#include "platform/animation/KeyframeAnimation.h"
#include "platform/graphics/Transform3D.h"
#include "platform/animation/TimingFunction.h"
#include "platform/view/View.h"
#include "support/ManualClockFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testing;
using Curve = View::AnimationCurve;

struct Stop {
    QString identifier;
    bool finished;
    void* context;
    double time;
    bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& stop, std::ostream* os)
{
    *os << stop.identifier.toStdString() << (stop.finished ? " finished" : " cut") << " at " << stop.time;
}

class ViewAnimationTest : public ManualClockTest {
protected:
    ViewAnimationTest()
        : root(QRectF(0, 0, 320, 480))
    {
        view = root.addSubview(std::make_unique<View>(QRectF(0, 0, 100, 40)));
    }

    ViewAnimation::DidStop recordStop()
    {
        return [this](const QString& id, bool finished, void* context) {
            stops.push_back({id, finished, context, clock.now()});
        };
    }

    // Moves view to frame and alpha in a block of duration seconds.
    void animateView(const QString& id, double duration, const QRectF& frame, double alpha,
                     Curve curve = Curve::Linear, bool fromCurrentState = false)
    {
        View::beginAnimations(id, &context);
        View::setAnimationDuration(duration);
        View::setAnimationCurve(curve);
        View::setAnimationBeginsFromCurrentState(fromCurrentState);
        View::setAnimationDidStopSelector(recordStop());
        view->setFrame(frame);
        view->setAlpha(alpha);
        View::commitAnimations();
    }

    View root;
    View* view;
    int context = 0;
    std::vector<Stop> stops;
};

TEST_F(ViewAnimationTest, FrameAndAlphaAreHalfWayAtHalfTimeAndTheCallbackComesOnceAfterTheDuration)
{
    auto delegate = std::make_shared<int>(7);
    std::weak_ptr<int> delegateAlive = delegate;
    View::beginAnimations("move", &context);
    View::setAnimationDuration(1);
    View::setAnimationCurve(Curve::Linear);
    View::setAnimationDelegate(std::move(delegate));
    View::setAnimationDidStopSelector(recordStop());
    view->setFrame(QRectF(100, 200, 200, 80));
    view->setAlpha(0);
    View::commitAnimations();

    // The model holds the new values at once.
    EXPECT_EQ(view->frame(), QRectF(100, 200, 200, 80));
    EXPECT_EQ(view->alpha(), 0);

    clock.advance(0.5);
    DisplayLink::displayNow();
    const LayerState shown = view->layer()->presentation();
    EXPECT_EQ(shown.position, QPointF(125, 130));
    EXPECT_EQ(shown.bounds.size(), QSizeF(150, 60));
    EXPECT_DOUBLE_EQ(view->opacity(), 0.5);
    EXPECT_EQ(view->pos(), QPointF(50, 100)); // item's top left: centre minus half size
    EXPECT_EQ(view->boundingRect(), QRectF(0, 0, 150, 60));

    clock.advance(0.49);
    EXPECT_TRUE(stops.empty());
    EXPECT_FALSE(delegateAlive.expired());
    clock.advance(0.01);
    EXPECT_THAT(stops, ElementsAre(Stop{"move", true, &context, 1.0}));
    EXPECT_TRUE(delegateAlive.expired()) << "the delegate is let go after the callback";
    EXPECT_EQ(view->pos(), QPointF(100, 200));
    EXPECT_EQ(view->opacity(), 0);
    clock.advance(5);
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(ViewAnimationTest, CurvesPaceTheBlock)
{
    const struct {
        Curve curve;
        TimingFunction::Name name;
    } rows[] = {
        {Curve::EaseInOut, TimingFunction::Name::EaseInEaseOut},
        {Curve::EaseIn, TimingFunction::Name::EaseIn},
        {Curve::EaseOut, TimingFunction::Name::EaseOut},
        {Curve::Linear, TimingFunction::Name::Linear},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.curve));
        view->setAlpha(1);
        const double start = clock.now();
        animateView("fade", 1, view->frame(), 0, row.curve);
        const double expected = 1 - TimingFunction::functionWithName(row.name).evaluate(0.3);
        EXPECT_NEAR(view->layer()->presentationAt(start + 0.3).opacity, expected, 1e-9);
        clock.advance(1);
    }
}

TEST_F(ViewAnimationTest, ALaterBlockCutsTheEarlierShortAndStartsFromModelOrScreen)
{
    // Without beginning from the current state, the new animation starts at
    // the earlier block's end value.
    animateView("first", 1, QRectF(200, 0, 100, 40), 1);
    clock.advance(0.5);
    animateView("second", 1, QRectF(200, 100, 100, 40), 1);
    EXPECT_EQ(view->layer()->presentation().position, QPointF(250, 20));
    clock.advance(1);
    EXPECT_THAT(stops, ElementsAre(Stop{"first", false, &context, 0.5}, Stop{"second", true, &context, 1.5}));

    // From the current state: no jump.
    stops.clear();
    animateView("third", 1, QRectF(0, 100, 100, 40), 1);
    clock.advance(0.5);
    const QPointF midway = view->layer()->presentation().position;
    EXPECT_EQ(midway, QPointF(150, 120));
    animateView("fourth", 1, QRectF(0, 300, 100, 40), 1, Curve::Linear, true);
    EXPECT_EQ(view->layer()->presentation().position, midway);
    EXPECT_EQ(view->layer()->presentationAt(clock.now() + 0.5).position, QPointF(100, 220));
    clock.advance(1);
    EXPECT_THAT(stops, ElementsAre(Stop{"third", false, &context, 2.0}, Stop{"fourth", true, &context, 3.0}));
}

TEST_F(ViewAnimationTest, NestedBlocksStartTogetherAndEachReportsOnce)
{
    int innerContext = 0;
    View::beginAnimations("outer", &context);
    View::setAnimationDuration(1);
    View::setAnimationCurve(Curve::Linear);
    View::setAnimationDidStopSelector(recordStop());
    view->setAlpha(0);
    clock.advance(0.25); // time passing before the outer block commits
    View::beginAnimations("inner", &innerContext);
    View::setAnimationDidStopSelector(recordStop()); // duration and curve inherited
    view->setCenter(QPointF(150, 20));
    // Changing the same property again in the block replaces its animation
    // (starting from the model value set just before) without counting as
    // cut short.
    view->setCenter(QPointF(250, 20));
    View::commitAnimations();
    View::commitAnimations();
    View::commitAnimations(); // one too many: ignored

    EXPECT_EQ(view->layer()->presentationAt(0.5).position, QPointF(200, 20));
    EXPECT_EQ(view->layer()->presentationAt(0.5).opacity, 0.5);
    clock.advance(1);
    EXPECT_THAT(stops, UnorderedElementsAre(Stop{"outer", true, &context, 1.0},
                                           Stop{"inner", true, &innerContext, 1.0}));
}

TEST_F(ViewAnimationTest, BlocksWithoutAnimationsStillReportAfterTheirTime)
{
    // Nothing changed: the callback waits for delay plus duration.
    View::beginAnimations("idle", &context);
    View::setAnimationDuration(0.4);
    View::setAnimationDelay(0.1);
    View::setAnimationDidStopSelector(recordStop());
    View::commitAnimations();
    clock.advance(0.49);
    EXPECT_TRUE(stops.empty());
    clock.advance(0.01);
    EXPECT_THAT(stops, ElementsAre(Stop{"idle", true, &context, 0.5}));

    // No duration: the change applies at once.
    stops.clear();
    animateView("instant", 0, QRectF(5, 5, 10, 10), 0.5);
    EXPECT_EQ(view->pos(), QPointF(5, 5));
    EXPECT_FALSE(view->layer()->hasAnimations());
    clock.runDue();
    EXPECT_EQ(stops.size(), 1u);

    // A view outside any tree is being built: no animation.
    View loose;
    View::beginAnimations("loose", nullptr);
    loose.setFrame(QRectF(1, 2, 3, 4));
    View::commitAnimations();
    EXPECT_FALSE(loose.layer()->hasAnimations());
    EXPECT_EQ(loose.pos(), QPointF(1, 2));
}

TEST_F(ViewAnimationTest, DelayHoldsTheStartValueThenAnimates)
{
    View::beginAnimations("late", &context);
    View::setAnimationDuration(1);
    View::setAnimationDelay(0.5);
    View::setAnimationCurve(Curve::Linear);
    View::setAnimationDidStopSelector(recordStop());
    view->setAlpha(0);
    View::commitAnimations();
    EXPECT_EQ(view->layer()->presentationAt(0.25).opacity, 1);
    EXPECT_EQ(view->layer()->presentationAt(1.0).opacity, 0.5);
    clock.advance(2);
    EXPECT_THAT(stops, ElementsAre(Stop{"late", true, &context, 1.5}));
}

TEST_F(ViewAnimationTest, DestroyingAnAnimatingViewReportsTheBlockCutShortOnce)
{
    animateView("doomed", 1, QRectF(50, 50, 10, 10), 0);
    clock.advance(0.3);
    std::unique_ptr<View> removed = view->removeFromSuperview();
    removed.reset();
    EXPECT_TRUE(stops.empty()) << "not from inside the destructor";
    clock.advance(2);
    EXPECT_THAT(stops, ElementsAre(Stop{"doomed", false, &context, 0.3}));
}

// The click pulse on a view: transform key frames identity -> 1.4 -> 0.001
// over 0.5 s, kept and filling forwards; the view shows it about its centre
// and stays shrunk until the animation is removed.
TEST_F(ViewAnimationTest, PulseShowsOnTheViewFrameByFrame)
{
    auto pulse = KeyframeAnimation::animationWithKeyPath("transform");
    pulse->setKeyTimes({0.0, 0.4, 1.0});
    pulse->setValues({Transform3D::identity(), Transform3D::scale(1.4, 1.4, 1), Transform3D::scale(0.001, 0.001, 1)});
    pulse->setDuration(0.5);
    pulse->setRemovedOnCompletion(false);
    pulse->setFillMode(MediaTiming::FillMode::Forwards);
    view->layer()->addAnimation(pulse, "TavoPulseAnimation");

    std::vector<double> widths;
    for (int frame = 1; frame <= 40; ++frame) {
        clock.advance(1.0 / 60);
        const QRectF shown = view->sceneBoundingRect();
        widths.push_back(shown.width());
        EXPECT_NEAR(shown.center().x(), 50, 1e-3);
        EXPECT_NEAR(shown.center().y(), 20, 1e-3);
    }
    EXPECT_NEAR(widths[11], 140, 0.01); // 0.2 s: the peak at 1.4
    EXPECT_NEAR(widths.back(), 0.1, 1e-4);
    EXPECT_EQ(view->frame(), QRectF(0, 0, 100, 40));
    clock.advance(10);
    EXPECT_NEAR(view->sceneBoundingRect().width(), 0.1, 1e-4);
    view->layer()->removeAnimationForKey("TavoPulseAnimation");
    EXPECT_EQ(view->sceneBoundingRect(), QRectF(0, 0, 100, 40));
}

TEST_F(ViewAnimationTest, ZPositionAndAnchorPointShowOnTheView)
{
    View* front = root.addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10)));
    EXPECT_GT(front->zValue(), view->zValue());
    view->layer()->setZPosition(1);
    EXPECT_GT(view->zValue(), front->zValue());
    root.bringSubviewToFront(view);
    root.bringSubviewToFront(front);
    EXPECT_GT(view->zValue(), front->zValue()) << "zPosition outranks the order of subviews";

    // Anchored at the top left, a scale grows the view from that corner.
    view->layer()->setAnchorPoint({0, 0});
    view->layer()->setTransform(Transform3D::scale(2, 2));
    EXPECT_EQ(view->sceneBoundingRect(), QRectF(50, 20, 200, 80));
}

// The flip of a 320 x 48 banner inside a larger root, rendered through the
// scene as the screen shows it.
class FlipTest : public ManualClockTest {
protected:
    FlipTest()
        : root(QRectF(0, 0, 400, 200))
    {
        root.setBackgroundColor(Color::whiteColor());
        banner = root.addSubview(std::make_unique<View>(QRectF(40, 76, 320, 48)));
        banner->addSubview(content(red, yellow));
        // Unindexed, as the application's scene: Qt's BSP index loses track
        // of the children of an item whose graphics effect goes away.
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        scene.addItem(&root);
    }

    // Banner content of one colour with a mark of another along its left
    // edge, so a mirrored image would show.
    static std::unique_ptr<View> content(const Color& color, const Color& mark)
    {
        auto view = std::make_unique<View>(QRectF(0, 0, 320, 48));
        view->setBackgroundColor(color);
        view->addSubview(std::make_unique<View>(QRectF(0, 0, 64, 48)))->setBackgroundColor(mark);
        return view;
    }

    // Swaps the banner's content for blue with a flip of 0.7 s.
    void swap(View::AnimationTransition transition, bool cache)
    {
        View::beginAnimations("newTavoAd", nullptr);
        View::setAnimationDuration(0.7);
        View::setAnimationTransition(transition, banner, cache);
        View::setAnimationDidStopSelector([this](const QString&, bool finished, void*) { finishes.push_back(finished); });
        banner->addSubview(content(blue, green));
        std::unique_ptr<View> old = banner->subviews().front()->removeFromSuperview();
        View::commitAnimations();
    }

    QImage render()
    {
        DisplayLink::displayNow();
        QImage image(400, 200, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 400, 200), QRectF(0, 0, 400, 200));
        painter.end();
        if (const QByteArray dir = qgetenv("TAVO_TEST_OUTPUT_DIR"); !dir.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString("flip-%1.png").arg(++shots)));
        return image;
    }

    // Rows of column x covered by color (by anything but the white
    // background when color is invalid).
    static int columnHeight(const QImage& image, int x, const QColor& color = {})
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            count += color.isValid() ? isNear(pixel, color) : !isNear(pixel, Qt::white);
        }
        return count;
    }

    // The outermost columns showing color (or anything but background).
    static std::pair<int, int> columnSpan(const QImage& image, const QColor& color = {})
    {
        int left = image.width();
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (columnHeight(image, x, color) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return {left, right};
    }

    static bool isNear(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
            && std::abs(a.blue() - b.blue()) < 40;
    }

    const Color red = Color::colorWithRed(1, 0, 0, 1);
    const Color blue = Color::colorWithRed(0, 0, 1, 1);
    const Color yellow = Color::colorWithRed(1, 1, 0, 1);
    const Color green = Color::colorWithRed(0, 1, 0, 1);
    QGraphicsScene scene;
    View root;
    View* banner;
    std::vector<bool> finishes;
    int shots = 0;
};

TEST_F(FlipTest, MidTransitionShowsTheTurningContentInPerspective)
{
    struct Row {
        View::AnimationTransition transition;
        bool cache;
    };
    const Row rows[] = {
        {View::AnimationTransition::FlipFromRight, true},
        {View::AnimationTransition::FlipFromLeft, true},
        {View::AnimationTransition::FlipFromRight, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.transition) << (row.cache ? " cached" : " live"));
        const bool fromRight = row.transition == View::AnimationTransition::FlipFromRight;
        banner->subviews().front()->setBackgroundColor(red);
        banner->subviews().front()->subviews().front()->setBackgroundColor(yellow);
        finishes.clear();
        swap(row.transition, row.cache);

        // First half: the old content, narrowed, unmirrored (mark on the
        // left), the edge that turns towards the viewer taller than the far
        // one and taller than the banner.
        clock.advance(0.25);
        QImage image = render();
        ASSERT_NE(banner->layer()->presentation().flip, std::nullopt);
        auto [left, right] = columnSpan(image);
        EXPECT_EQ(columnSpan(image, blue.qColor()).second, -1) << "no new content yet";
        EXPECT_GT(left, 40 + 10);
        EXPECT_LT(right, 360 - 10);
        EXPECT_LT(columnSpan(image, yellow.qColor()).second, columnSpan(image, red.qColor()).first + 2);
        int leftHeight = columnHeight(image, left + 2);
        int rightHeight = columnHeight(image, right - 2);
        EXPECT_GT(fromRight ? rightHeight : leftHeight, (fromRight ? leftHeight : rightHeight) + 4);
        EXPECT_GT(std::max(leftHeight, rightHeight), 48);

        // Second half: the new content turning in, unmirrored, with the
        // other edge near.
        clock.advance(0.2);
        image = render();
        std::tie(left, right) = columnSpan(image);
        EXPECT_EQ(columnSpan(image, red.qColor()).second, -1) << "old content gone";
        EXPECT_LT(columnSpan(image, green.qColor()).second, columnSpan(image, blue.qColor()).first + 2);
        leftHeight = columnHeight(image, left + 2);
        rightHeight = columnHeight(image, right - 2);
        EXPECT_GT(fromRight ? leftHeight : rightHeight, (fromRight ? rightHeight : leftHeight) + 2);

        // Done: the new content, flat, the effect gone, told once.
        clock.advance(0.25);
        image = render();
        EXPECT_EQ(banner->graphicsEffect(), nullptr);
        EXPECT_EQ(columnSpan(image), std::make_pair(40, 359));
        EXPECT_EQ(columnSpan(image, green.qColor()), std::make_pair(40, 103));
        EXPECT_EQ(columnHeight(image, 200), 48);
        EXPECT_THAT(finishes, ElementsAre(true));
    }
}

// While the banner turns, a view of the scene repaints the banner's rows
// (with room for the near edge), not the screen above it.
TEST_F(FlipTest, FramesRepaintOnlyTheTurningBanner)
{
    struct PaintedArea : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } area;
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSceneRect(0, 0, 400, 200);
    view.resize(400, 200);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->installEventFilter(&area);

    swap(View::AnimationTransition::FlipFromRight, true);
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(1.0 / 60);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(area.painted.isEmpty());
    const QRect bounds = area.painted.boundingRect();
    EXPECT_GT(bounds.top(), 50);
    EXPECT_LT(bounds.bottom(), 150);
}

TEST(FlipTransitionEffect, FacesAndAnglesFollowTheProgress)
{
    using Direction = LayerState::Flip::Direction;
    const struct {
        Direction direction;
        double progress;
        double angle;
        bool showsNew;
    } rows[] = {
        {Direction::FromRight, 0, 0, false},
        {Direction::FromRight, 0.25, -45, false},
        {Direction::FromRight, 0.75, 45, true},
        {Direction::FromRight, 1, 0, true},
        {Direction::FromLeft, 0.25, 45, false},
        {Direction::FromLeft, 0.75, -45, true},
    };
    for (const auto& row : rows) {
        bool showsNew = !row.showsNew;
        EXPECT_DOUBLE_EQ(FlipTransitionEffect::faceAngle({row.direction, row.progress}, &showsNew), row.angle);
        EXPECT_EQ(showsNew, row.showsNew);
    }
    // A quarter turn of a 100-wide view: the right edge (turning towards the
    // viewer at negative angles) projects taller than the left.
    const QRectF rect(0, 0, 100, 40);
    const QTransform turn = FlipTransitionEffect::flipTransform(rect, -45);
    const QLineF leftEdge(turn.map(rect.topLeft()), turn.map(rect.bottomLeft()));
    const QLineF rightEdge(turn.map(rect.topRight()), turn.map(rect.bottomRight()));
    EXPECT_GT(rightEdge.length(), 40);
    EXPECT_LT(leftEdge.length(), 40);
    EXPECT_NEAR(turn.map(rect.center()).x(), 50, 1e-4);
}

} // namespace
