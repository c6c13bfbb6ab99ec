#pragma once

#include "platform/graphics/Color.h"
#include "InterfaceObject.h"
#include "platform/animation/Layer.h"
#include "Responder.h"
#include "platform/animation/ViewAnimation.h"

#include <QFlags>
#include <QGraphicsObject>
#include <QImage>

#include <memory>
#include <vector>

class QGraphicsSceneMouseEvent;
class QTouchEvent;
class ViewController;
class Window;

// A rectangle of the screen that draws itself and takes touches; the base of
// every view, window and control. Sizes and positions are in points.
//
// Geometry: a view has a centre, in its superview's coordinates, and bounds,
// in its own; its frame derives from them. The item's local coordinates are
// the bounds coordinates, so a subview's frame is in its superview's bounds.
//
// Ownership: a view added to a superview belongs to it (deleted with it);
// removeFromSuperview() hands it back to the caller. A view outside the tree
// has one owner, which holds it in a std::unique_ptr.
//
// Views can be made by an interface file (InterfaceObject).
class View : public QGraphicsObject, public Responder, public InterfaceObject {
    Q_OBJECT

public:
    enum AutoresizingFlag {
        AutoresizingNone = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };
    Q_DECLARE_FLAGS(Autoresizing, AutoresizingFlag)

    explicit View(const QRectF& frame = {});
    ~View() override;

    // Geometry.
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    QPointF center() const { return m_center; }
    void setCenter(const QPointF& center);

    // The view tree. Subviews are ordered back to front.
    View* superview() const { return m_superview; }
    const std::vector<View*>& subviews() const { return m_subviews; }
    // Adds view in front of the other subviews (moving it if it already has a
    // superview); this view owns it from now on. Returns view.
    View* addSubview(View* view);
    template <typename T>
    T* addSubview(std::unique_ptr<T> view)
    {
        T* raw = view.release();
        addSubview(static_cast<View*>(raw));
        return raw;
    }
    void insertSubview(View* view, std::size_t index);
    // Takes the view out of the tree at once: it stops drawing and receiving
    // touches. The caller becomes its owner; dropping the result deletes it,
    // so `this` may be gone after the call unless the result is kept.
    [[nodiscard]] std::unique_ptr<View> removeFromSuperview();
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    bool isDescendantOfView(const View* view) const;
    // The window the view is in, or nullptr.
    Window* window() const;

    // Tags: this view or the first direct or nested subview with tag.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    View* viewWithTag(int tag);

    // Conversions between this view's coordinates and view's; nullptr stands
    // for screen coordinates (the windows cover the screen from its origin).
    QPointF convertPoint(const QPointF& point, const View* fromView) const;
    QPointF convertPointToView(const QPointF& point, const View* toView) const;
    QRectF convertRect(const QRectF& rect, const View* fromView) const;
    QRectF convertRectToView(const QRectF& rect, const View* toView) const;

    // Appearance.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    // Schedules a redraw: drawRect runs at the next paint.
    void setNeedsDisplay();

    // Input. Presses reach views through their scene: the view that takes a
    // press (pressTargetAt of its window) turns it and the following moves
    // and release into the application's touch sequence; an embedded item
    // (a QGraphicsProxyWidget holding a web page or a text field) in front
    // of the views gets Qt's own mouse, wheel and keyboard handling.
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // The item that takes a press at point (in this view's coordinates),
    // searched front to back in the scene's stacking order of the child
    // items: the deepest visible, interactive view whose ancestors up to
    // this one all contain the point, or an embedded item (any visible,
    // enabled child item that is no view and accepts the left button) that
    // lies in front of it there. nullptr when nothing here takes it.
    QGraphicsItem* pressTargetAt(const QPointF& point);
    // The view that takes a press at point: pressTargetAt, or nullptr when
    // the point is outside or an embedded item takes it.
    View* hitTest(const QPointF& point);
    // Whether point (in this view's coordinates) is inside the view; the
    // hook for views that take touches from a different area.
    virtual bool pointInside(const QPointF& point) const;

    // Resizing: when this view's size changes, each subview's frame follows
    // its mask (if autoresizesSubviews), then layoutSubviews() runs.
    Autoresizing autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(Autoresizing mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool resizes) { m_autoresizesSubviews = resizes; }
    virtual void layoutSubviews() { }

    // Draws this view and its visible subviews into an image of its bounds'
    // size at scale pixels per point, through a scene as the screen shows
    // them (effects and embedded widgets included); its own position, alpha,
    // transform and graphics effect are left out. See ViewSnapshot.
    QImage renderToImage(double scale = 1.0) const;

    // The layer behind the view: its model follows the view's centre
    // (position), bounds and alpha (opacity); the item shows the layer's
    // presentation, so layer animations move, fade and turn the view.
    Layer* layer() const { return m_layer.get(); }

    // Animation blocks: changes of frame, centre, bounds and alpha between
    // beginAnimations() and commitAnimations() animate (see ViewAnimation).
    using AnimationCurve = ViewAnimation::Curve;
    using AnimationTransition = ViewAnimation::Transition;
    static void beginAnimations(const QString& animationID, void* context = nullptr)
    {
        ViewAnimation::beginAnimations(animationID, context);
    }
    static void commitAnimations() { ViewAnimation::commitAnimations(); }
    static void setAnimationDuration(double seconds) { ViewAnimation::setAnimationDuration(seconds); }
    static void setAnimationDelay(double seconds) { ViewAnimation::setAnimationDelay(seconds); }
    static void setAnimationCurve(AnimationCurve curve) { ViewAnimation::setAnimationCurve(curve); }
    static void setAnimationRepeatCount(double count) { ViewAnimation::setAnimationRepeatCount(count); }
    static void setAnimationRepeatAutoreverses(bool autoreverses)
    {
        ViewAnimation::setAnimationRepeatAutoreverses(autoreverses);
    }
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState)
    {
        ViewAnimation::setAnimationBeginsFromCurrentState(fromCurrentState);
    }
    static void setAnimationDelegate(std::shared_ptr<void> delegate)
    {
        ViewAnimation::setAnimationDelegate(std::move(delegate));
    }
    static void setAnimationWillStartSelector(ViewAnimation::WillStart callback)
    {
        ViewAnimation::setAnimationWillStartSelector(std::move(callback));
    }
    static void setAnimationDidStopSelector(ViewAnimation::DidStop callback)
    {
        ViewAnimation::setAnimationDidStopSelector(std::move(callback));
    }
    static void setAnimationTransition(AnimationTransition transition, View* view, bool cache)
    {
        ViewAnimation::setAnimationTransition(transition, view, cache);
    }
    static void setAnimationsEnabled(bool enabled) { ViewAnimation::setAnimationsEnabled(enabled); }
    static bool areAnimationsEnabled() { return ViewAnimation::areAnimationsEnabled(); }

    // The controller whose root view this is, if any.
    ViewController* viewController() const { return m_viewController; }

    // Responder: the view controller of a root view, else the superview
    // (a window passes on to the application).
    Responder* nextResponder() const override;

    // QGraphicsItem.
    QRectF boundingRect() const override { return m_presentedBounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Custom drawing in bounds coordinates, after the background colour is
    // filled. rect is the area to draw (the bounds).
    virtual void drawRect(QPainter& painter, const QRectF& rect);
    // Called after the view moved to another superview (or none).
    virtual void didMoveToSuperview() { }
    // Mouse and touch events from the scene go to the handlers below.
    bool sceneEvent(QEvent* event) override;

private:
    friend class ViewController; // sets m_viewController

    // The one place that pushes geometry, alpha and visibility into the
    // item: through the layer's model, animated inside an animation block.
    void updateItemGeometry();
    // Shows the layer's presentation on the item.
    void applyPresentation(const LayerState& presentation);
    void sizeDidChange(const QSizeF& oldSize);
    void resizeWithOldSuperviewSize(const QSizeF& oldSize);
    void detachFromSuperview();
    void restackSubviews();
    bool takesTouches() const;
    // Whether this view is the press target of its window at scenePoint.
    bool takesPressAt(const QPointF& scenePoint);
    bool handleMousePress(QGraphicsSceneMouseEvent& event);
    bool handleMouseMove(QGraphicsSceneMouseEvent& event);
    bool handleMouseRelease(QGraphicsSceneMouseEvent& event);
    bool handleMouseUngrab();
    bool handleTouch(QTouchEvent& event);

    QPointF m_center;
    QRectF m_bounds;
    double m_alpha = 1.0;
    bool m_hidden = false;
    bool m_opaque = true;
    bool m_clipsToBounds = false;
    bool m_userInteractionEnabled = true;
    bool m_autoresizesSubviews = true;
    Autoresizing m_autoresizingMask = AutoresizingNone;
    Color m_backgroundColor;
    int m_tag = 0;
    View* m_superview = nullptr;
    std::vector<View*> m_subviews;
    ViewController* m_viewController = nullptr;
    std::unique_ptr<Layer> m_layer;
    QRectF m_presentedBounds;
    double m_presentedZPosition = 0;
    double m_presentedCornerRadius = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(View::Autoresizing)
