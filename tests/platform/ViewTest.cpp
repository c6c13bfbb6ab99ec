/*
 * Exercises View as a tree of owned subviews: list order and z-values, handing ownership over and
 * back, tag search, frame, center and bounds geometry with its conversions, autoresizing,
 * hit-testing and touch delivery. Each test builds its own tree on the stack. The touch tests go
 * through the shared Application, which keeps each touch with the view hit where it began and lets
 * it climb nextResponder links.
 */
#include "platform/view/Application.h"
#include "platform/view/Event.h"
#include "platform/view/Touch.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

using namespace testing;

namespace {
// Gives the subview list in back-to-front order, the order that the z-value checks below tie to.
std::vector<View*> subviewsOf(const View& view)
{
    return view.subviews();
}
}

TEST(ViewTree, SubviewsKeepOrderAndMoveToFrontOrBack)
{
    View root(QRectF(0, 0, 100, 100));
    View* a = root.addSubview(std::make_unique<View>());
    View* b = root.addSubview(std::make_unique<View>());
    View* c = root.addSubview(std::make_unique<View>());
    EXPECT_THAT(subviewsOf(root), ElementsAre(a, b, c));

    // Bringing a view to the front puts it last in the list, and sending one to the back puts it
    // first; the z-values follow the list, lowest first.
    root.bringSubviewToFront(a);
    EXPECT_THAT(subviewsOf(root), ElementsAre(b, c, a));
    root.sendSubviewToBack(c);
    EXPECT_THAT(subviewsOf(root), ElementsAre(c, b, a));
    EXPECT_LT(c->zValue(), b->zValue());
    EXPECT_LT(b->zValue(), a->zValue());

    // Adding a subview of another view moves it.
    View other;
    // The raw-pointer overload takes b away from root, so root's list closes the gap and b's
    // superview becomes other.
    other.addSubview(b);
    EXPECT_THAT(subviewsOf(root), ElementsAre(c, a));
    EXPECT_EQ(b->superview(), &other);
}

TEST(ViewTree, RemovedViewIsHandedBackAndDeletingAParentDeletesItsTree)
{
    auto root = std::make_unique<View>();
    View* child = root->addSubview(std::make_unique<View>());
    QPointer<View> grandchild = child->addSubview(std::make_unique<View>());

    // The returned pointer now owns child and, through it, the grandchild; both the superview link
    // and the graphics-item parent are cleared.
    std::unique_ptr<View> removed = child->removeFromSuperview();
    EXPECT_EQ(removed.get(), child);
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->parentItem(), nullptr);
    EXPECT_TRUE(root->subviews().empty());
    // root has no superview, so nothing is handed back and the unique_ptr above still owns it.
    EXPECT_EQ(root->removeFromSuperview(), nullptr) << "a view without superview stays with its owner";

    // Once ownership is handed back, destroying root must take child and grandchild with it; the
    // QPointer turns null only when the grandchild object is destroyed.
    root->addSubview(std::move(removed));
    root.reset();
    EXPECT_TRUE(grandchild.isNull());
}

TEST(ViewTree, TagFindsSelfThenNestedSubviewsDepthFirst)
{
    View root;
    root.setTag(1);
    View* left = root.addSubview(std::make_unique<View>());
    View* nested = left->addSubview(std::make_unique<View>());
    View* right = root.addSubview(std::make_unique<View>());
    nested->setTag(7);
    right->setTag(7);
    left->setTag(3);

    // Search checks the receiver first, then walks the subviews in list order and descends into
    // each before moving to the next. So left (tag 3) leads to nested (tag 7) before right (tag 7)
    // is reached. Asking right itself returns right, and an unused tag gives nullptr.
    EXPECT_EQ(root.viewWithTag(1), &root);
    EXPECT_EQ(root.viewWithTag(7), nested);
    EXPECT_EQ(right->viewWithTag(7), right);
    EXPECT_EQ(root.viewWithTag(99), nullptr);
}

TEST(ViewGeometry, FrameDerivesFromCentreAndBoundsSize)
{
    View view(QRectF(10, 20, 100, 50));
    // center is the frame's midpoint: (10 + 100/2, 20 + 50/2) = (60, 45); bounds keep the size
    // with a zero origin.
    EXPECT_EQ(view.center(), QPointF(60, 45));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));

    // The frame is rebuilt as center minus half the bounds size: (0 - 50, 0 - 25) gives (-50,
    // -25), and the later 20 x 10 bounds give (-10, -5) around the same centre.
    view.setCenter(QPointF(0, 0));
    EXPECT_EQ(view.frame(), QRectF(-50, -25, 100, 50));
    view.setBounds(QRectF(0, 0, 20, 10));
    EXPECT_EQ(view.frame(), QRectF(-10, -5, 20, 10)) << "bounds change around the centre";
}

TEST(ViewGeometry, RectsConvertThroughFramesAndBoundsOrigins)
{
    Window window(QRectF(0, 0, 320, 480));
    View* outer = window.addSubview(std::make_unique<View>(QRectF(10, 20, 200, 200)));
    View* inner = outer->addSubview(std::make_unique<View>(QRectF(5, 5, 50, 50)));
    View* sibling = window.addSubview(std::make_unique<View>(QRectF(100, 100, 10, 10)));

    // nullptr stands for the window. (1, 2) in inner adds inner's origin (5, 5) and outer's (10,
    // 20), giving (16, 27). Toward sibling, (0, 0) becomes (15, 25) in the window, less sibling's
    // origin (100, 100), giving (-85, -75). convertRect brings a rect from the named view into the
    // receiver, so it walks the same path in reverse.
    EXPECT_EQ(inner->convertRectToView(QRectF(1, 2, 3, 4), nullptr), QRectF(16, 27, 3, 4));
    EXPECT_EQ(inner->convertRect(QRectF(16, 27, 3, 4), nullptr), QRectF(1, 2, 3, 4));
    EXPECT_EQ(inner->convertRectToView(QRectF(0, 0, 10, 10), sibling), QRectF(-85, -75, 10, 10));
    EXPECT_EQ(sibling->convertRect(QRectF(0, 0, 10, 10), inner), QRectF(-85, -75, 10, 10));

    // Scrolling the outer view's bounds moves its content.
    outer->setBounds(QRectF(0, 100, 200, 200));
    // The bounds origin (0, 100) is subtracted from content positions: inner's (5, 5) becomes (5,
    // -95) in outer, then (15, -75) after adding outer's frame origin. The frame stays put because
    // only the bounds origin changed, not its size.
    EXPECT_EQ(inner->convertPointToView(QPointF(0, 0), nullptr), QPointF(15, -75));
    EXPECT_EQ(outer->frame(), QRectF(10, 20, 200, 200));
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    // Each case pairs a mask with the child frame expected after the parent grows by 100 in width
    // and 50 in height. Flexible parts split the change in proportion to their current sizes, and
    // fixed parts keep their lengths. So FlexibleWidth gives 30 + 100 = 130, and the two top-left
    // margins give (10 + 100, 20 + 50). Flexible bottom and right margins only take space after
    // the child, so its frame is unchanged.
    struct Case {
        View::Autoresizing mask;
        QRectF expected;
    };
    // Superview grows from 100 x 100 to 200 x 150; subview at (10, 20, 30, 40).
    const std::vector<Case> cases = {
        {View::AutoresizingNone, QRectF(10, 20, 30, 40)},
        {View::FlexibleWidth, QRectF(10, 20, 130, 40)},
        {View::FlexibleLeftMargin | View::FlexibleTopMargin, QRectF(110, 70, 30, 40)},
        {View::FlexibleWidth | View::FlexibleHeight, QRectF(10, 20, 130, 90)},
        // Left 10, width 30 share +100 in proportion 1:3; right margin fixed.
        {View::FlexibleLeftMargin | View::FlexibleWidth, QRectF(35, 20, 105, 40)},
        {View::FlexibleBottomMargin | View::FlexibleRightMargin, QRectF(10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        // A fresh parent for each case keeps one mask's result from feeding into the next.
        View parent(QRectF(0, 0, 100, 100));
        View* child = parent.addSubview(std::make_unique<View>(QRectF(10, 20, 30, 40)));
        child->setAutoresizingMask(c.mask);
        // Resizing the parent through setFrame is what applies each child's mask.
        parent.setFrame(QRectF(0, 0, 200, 150));
        EXPECT_EQ(child->frame(), c.expected) << "mask " << int(c.mask);
    }

    View parent(QRectF(0, 0, 100, 100));
    // With autoresizesSubviews off, the parent ignores the child's FlexibleWidth mask when it
    // grows.
    parent.setAutoresizesSubviews(false);
    View* child = parent.addSubview(std::make_unique<View>(QRectF(10, 20, 30, 40)));
    child->setAutoresizingMask(View::FlexibleWidth);
    parent.setFrame(QRectF(0, 0, 200, 150));
    EXPECT_EQ(child->frame(), QRectF(10, 20, 30, 40));
}

TEST(ViewHitTest, FrontmostVisibleInteractiveViewWins)
{
    View root(QRectF(0, 0, 100, 100));
    // front is added after back, so it lies above it; nested covers (25, 25) to (35, 35) in root's
    // coordinates.
    View* back = root.addSubview(std::make_unique<View>(QRectF(0, 0, 50, 50)));
    View* front = root.addSubview(std::make_unique<View>(QRectF(25, 25, 50, 50)));
    View* nested = front->addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10)));

    // Subviews are tried frontmost and deepest first. (30, 30) lands in nested, (40, 40) lands in
    // front outside nested, (10, 10) lands only in back, and (90, 10) lands in no subview, so root
    // itself is hit. Frames are half-open, so x = 100 misses root's 100-wide frame.
    EXPECT_EQ(root.hitTest(QPointF(30, 30)), nested);
    EXPECT_EQ(root.hitTest(QPointF(40, 40)), front);
    EXPECT_EQ(root.hitTest(QPointF(10, 10)), back);
    EXPECT_EQ(root.hitTest(QPointF(90, 10)), &root);
    EXPECT_EQ(root.hitTest(QPointF(100, 10)), nullptr) << "the right edge is outside";

    // A hidden, non-interactive or fully transparent view each drops front's whole subtree from
    // the search, so the point falls through to back.
    front->setHidden(true);
    EXPECT_EQ(root.hitTest(QPointF(30, 30)), back);
    front->setHidden(false);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root.hitTest(QPointF(30, 30)), back) << "interaction off hides the subtree from touches";
    front->setUserInteractionEnabled(true);
    front->setAlpha(0);
    EXPECT_EQ(root.hitTest(QPointF(30, 30)), back);
}

namespace {
// Records the touch phases that reach it, optionally passing them on.
class RecordingView : public View {
public:
    // passOn decides whether a touch goes on to the next responder after it is logged; with false,
    // the chain stops at this view.
    RecordingView(std::string name, std::vector<std::string>& log, const QRectF& frame, bool passOn = false)
        : View(frame), m_name(std::move(name)), m_log(log), m_passOn(passOn)
    {
    }
    void touchesBegan(const TouchSet& touches, const Event& event) override { note("began", touches, event, &Responder::touchesBegan); }
    void touchesMoved(const TouchSet& touches, const Event& event) override { note("moved", touches, event, &Responder::touchesMoved); }
    void touchesEnded(const TouchSet& touches, const Event& event) override { note("ended", touches, event, &Responder::touchesEnded); }
    void touchesCancelled(const TouchSet& touches, const Event& event) override { note("cancelled", touches, event, &Responder::touchesCancelled); }

    // Location of the latest touch in this view's own coordinates, updated for every phase.
    QPointF lastLocation;

private:
    // The pointer-to-member names Responder's method, but calling it through next still dispatches
    // virtually, so next's override runs. That is how each passOn view hands the touch up the
    // chain.
    void note(const char* phase, const TouchSet& touches, const Event& event,
              void (Responder::*base)(const TouchSet&, const Event&))
    {
        lastLocation = touches.anyObject()->locationInView(this);
        m_log.push_back(m_name + " " + phase);
        if (Responder* next = nextResponder(); m_passOn && next)
            (next->*base)(touches, event);
    }
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_passOn;
};

class RecordingController : public ViewController {
public:
    explicit RecordingController(std::vector<std::string>& log) : m_log(log) { }
    // Only began is logged here. The other phases go through ViewController's own handlers, which
    // the expected log shows forwarding to the container without a controller line.
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        m_log.push_back("controller began");
        ViewController::touchesBegan(touches, event);
    }

private:
    std::vector<std::string>& m_log;
};
}

TEST(Touches, PhasesFollowTheTouchAndClimbTheResponderChain)
{
    std::vector<std::string> log;
    Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    // container does not pass touches on, so the chain ends there.
    auto* container = window.addSubview(std::make_unique<RecordingView>("container", log, QRectF(0, 100, 320, 200)));
    RecordingController controller(log);
    // The controller's root view passes touches on; the log shows that its next responder is the
    // controller, whose default handling then reaches container.
    controller.setView(std::make_unique<RecordingView>("root", log, QRectF(0, 0, 320, 200), true));
    container->addSubview(controller.view());
    auto* leaf = controller.view()->addSubview(std::make_unique<RecordingView>("leaf", log, QRectF(10, 10, 40, 40), true));

    auto& app = Application::sharedApplication();
    // (20, 115) in the window is (20, 15) in container and in root, then (10, 5) in leaf once
    // leaf's (10, 10) origin is subtracted.
    app.sendTouch(1, Touch::Phase::Began, QPointF(20, 115));
    EXPECT_EQ(leaf->lastLocation, QPointF(10, 5));
    app.sendTouch(1, Touch::Phase::Moved, QPointF(200, 300)); // leaves the leaf: still its touch
    // The move still goes to leaf and is measured from leaf's origin: (200, 300) becomes (190,
    // 190).
    EXPECT_EQ(leaf->lastLocation, QPointF(190, 190));
    app.sendTouch(1, Touch::Phase::Ended, QPointF(200, 300));
    // Ending the touch removes it from the application's active touches.
    EXPECT_EQ(app.activeTouchCount(), 0u);

    // leaf -> root view -> its controller -> the root view's superview.
    EXPECT_THAT(log, ElementsAre("leaf began", "root began", "controller began", "container began",
                                 "leaf moved", "root moved", "container moved",
                                 "leaf ended", "root ended", "container ended"));
}

TEST(Touches, RemovedViewStopsReceivingAndKeyWindowCoversThePrevious)
{
    std::vector<std::string> log;
    Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    window.addSubview(std::make_unique<RecordingView>("main", log, QRectF(0, 0, 320, 480)));
    auto& app = Application::sharedApplication();

    {
        Window cover(QRectF(0, 0, 320, 480));
        auto* page = cover.addSubview(std::make_unique<RecordingView>("page", log, QRectF(0, 0, 320, 480)));
        // Making cover key raises it above window, so touches at shared points reach cover's views
        // first.
        cover.makeKeyAndVisible();
        EXPECT_EQ(app.keyWindow(), &cover);
        EXPECT_GT(cover.zValue(), window.zValue());

        // Touch 1 begins on page, and then page leaves the tree while the touch is still active.
        // The detached view stays alive in removed, yet it gets no ended phase, and main gets none
        // either.
        app.sendTouch(1, Touch::Phase::Began, QPointF(5, 5));
        std::unique_ptr<View> removed = page->removeFromSuperview();
        app.sendTouch(1, Touch::Phase::Ended, QPointF(5, 5));
    }
    EXPECT_EQ(app.keyWindow(), &window) << "the previous window is key again once the cover goes";
    // After cover is destroyed, touch 2 reaches main, and its cancelled phase is logged like any
    // other phase.
    app.sendTouch(2, Touch::Phase::Began, QPointF(5, 5));
    app.sendTouch(2, Touch::Phase::Cancelled, QPointF(5, 5));
    EXPECT_THAT(log, ElementsAre("page began", "main began", "main cancelled"));
}
