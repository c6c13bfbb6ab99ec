/*
 * Builds a tree of views on QGraphicsObject items and turns their geometry, stacking and input
 * into Qt terms. A view keeps a centre and bounds; updateItemGeometry() writes them with alpha
 * into its Layer's model, and the layer calls applyPresentation() back with what to show, which
 * sets the item's position, transform, opacity and z order. Subviews live in m_subviews, back to
 * front, and restackSubviews() turns that order into Qt z values. Size changes run autoresizing
 * and then layoutSubviews(). Presses are hit-tested from the window down with pressTargetAt(), and
 * scene mouse and touch events become the application's touch sequence.
 */
#include "View.h"

#include "Application.h"
#include "platform/animation/FlipTransitionEffect.h"
#include "platform/graphics/Transform3D.h"
#include "ViewController.h"
#include "ViewSnapshot.h"
#include "Window.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace {
// Below this alpha a view counts as invisible for touches.
constexpr double minimumHitAlpha = 0.01;
// A layer's zPosition outranks the order of the subviews.
constexpr double zPositionWeight = 65536;

// Shares a change of the superview's extent along one axis among the flexible
// parts of a subview (leading margin, size, trailing margin), in proportion
// to their current lengths. Returns the new leading margin and size.
std::pair<double, double> resizeAxis(double leading, double size, double oldExtent, double newExtent,
                                     bool flexibleLeading, bool flexibleSize, bool flexibleTrailing)
{
    // Example: leading 10, size 100, old extent 320, new 480, size and trailing flexible: trailing
    // is 210, total 310, delta 160, so the size gains 160*100/310 ≈ 51.6 and the leading margin
    // stays 10.
    const double delta = newExtent - oldExtent;
    const double trailing = oldExtent - leading - size;
    const int flexibleCount = int(flexibleLeading) + int(flexibleSize) + int(flexibleTrailing);
    if (flexibleCount == 0 || delta == 0)
        return {leading, size};
    const double total = (flexibleLeading ? leading : 0) + (flexibleSize ? size : 0) + (flexibleTrailing ? trailing : 0);
    auto share = [&](bool flexible, double length) {
        if (!flexible)
            return 0.0;
        // When every flexible length is zero, the change is split evenly among the flexible parts
        // instead.
        return total > 0 ? delta * length / total : delta / flexibleCount;
    };
    // Only the size is kept from going negative on a shrink; the leading margin may.
    return {leading + share(flexibleLeading, leading), std::max(0.0, size + share(flexibleSize, size))};
}
}

View::View(const QRectF& frame)
    : m_layer(std::make_unique<Layer>())
{
    // The item shows the layer's presentation, not its model. The handler captures this, and the
    // layer is owned through m_layer, so it goes with the view.
    m_layer->setPresentationHandler([this](const LayerState& presentation) { applyPresentation(presentation); });
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    // Runs after m_layer is made, since updateItemGeometry() reads and writes its model.
    setFrame(frame);
}

View::~View()
{
    // Children go first, while this view is still whole: each one takes
    // itself out of m_subviews.
    while (!m_subviews.empty())
        delete m_subviews.back();
    // Clears the controller's pointer back to this view so that it does not keep the deleted view.
    if (m_viewController)
        m_viewController->m_view = nullptr;
    detachFromSuperview();
}

QRectF View::frame() const
{
    // The bounds' origin plays no part. Example: centre (160, 240) with a 320 x 480 size gives the
    // frame (0, 0, 320, 480).
    const QSizeF size = m_bounds.size();
    return {m_center - QPointF(size.width() / 2, size.height() / 2), size};
}

void View::setFrame(const QRectF& frame)
{
    const QRectF normalized = frame.normalized();
    m_center = normalized.center();
    // Only the size moves into the bounds; their origin stays. setBounds() returns early when the
    // size is the same, so the call below is what pushes the new centre.
    setBounds(QRectF(m_bounds.topLeft(), normalized.size()));
    updateItemGeometry();
}

void View::setBounds(const QRectF& bounds)
{
    const QRectF normalized = bounds.normalized();
    if (normalized == m_bounds)
        return;
    const QSizeF oldSize = m_bounds.size();
    prepareGeometryChange();
    m_bounds = normalized;
    updateItemGeometry();
    // Autoresizing and layout run only for a real size change, not for a move of the bounds'
    // origin.
    if (oldSize != m_bounds.size())
        sizeDidChange(oldSize);
}

void View::setCenter(const QPointF& center)
{
    m_center = center;
    updateItemGeometry();
}

void View::updateItemGeometry()
{
    // Starts from the current model so that fields not set here (anchor point, transform,
    // zPosition, corner radius) keep their values.
    LayerState model = m_layer->model();
    model.position = m_center;
    model.bounds = m_bounds;
    model.opacity = m_alpha;
    // Views not yet in a tree (being built) take their values at once.
    if (m_superview || qobject_cast<Window*>(this))
        ViewAnimation::recordChange(*m_layer, m_layer->model(), model);
    // Outside an animation block, and always for views with no superview that are not windows, the
    // model is set with no recorded change.
    m_layer->setModel(model);
    // Hidden goes straight to the item's visibility, never through the layer.
    setVisible(!m_hidden);
}

void View::applyPresentation(const LayerState& shown)
{
    if (shown.bounds != m_presentedBounds) {
        prepareGeometryChange();
        m_presentedBounds = shown.bounds;
    }
    const QRectF& b = shown.bounds;
    // The anchor is a point inside the bounds. Example: bounds (0, 0, 100, 50) and anchor (0.5,
    // 0.5) give (50, 25), so position (160, 240) puts the item at (110, 215).
    const QPointF anchor = b.topLeft() + QPointF(shown.anchorPoint.x() * b.width(), shown.anchorPoint.y() * b.height());
    if (shown.transform.isIdentity()) {
        setTransform(QTransform());
        setPos(shown.position - anchor);
    } else {
        // With a transform, the item is translated by -anchor before the projected transform, so
        // the transform turns about the anchor, which then lands on the position.
        setTransform(QTransform::fromTranslate(-anchor.x(), -anchor.y())
                     * Transform3D::toProjectedTransform(shown.transform));
        setPos(shown.position);
    }
    setOpacity(shown.opacity);
    if (shown.cornerRadius != m_presentedCornerRadius) {
        m_presentedCornerRadius = shown.cornerRadius;
        update();
    }
    // A change of zPosition changes this view's z value, which only the superview's restack sets.
    if (shown.zPosition != m_presentedZPosition) {
        m_presentedZPosition = shown.zPosition;
        if (m_superview)
            m_superview->restackSubviews();
    }
    if (auto* flip = qobject_cast<FlipTransitionEffect*>(graphicsEffect())) {
        // An existing flip effect follows the presentation's flip and is removed once the
        // presentation has none.
        if (shown.flip)
            flip->setFlip(*shown.flip, b);
        else
            setGraphicsEffect(nullptr);
    }
}

void View::sizeDidChange(const QSizeF& oldSize)
{
    // Subviews are resized before layoutSubviews() so that the layout sees their new frames.
    if (m_autoresizesSubviews) {
        for (View* subview : m_subviews)
            subview->resizeWithOldSuperviewSize(oldSize);
    }
    layoutSubviews();
}

void View::resizeWithOldSuperviewSize(const QSizeF& oldSize)
{
    if (m_autoresizingMask == AutoresizingNone || !m_superview)
        return;
    // The new size is the superview's current bounds; oldSize comes from sizeDidChange().
    const QSizeF newSize = m_superview->bounds().size();
    const QRectF old = frame();
    const auto mask = m_autoresizingMask;
    const auto [x, width] = resizeAxis(old.x(), old.width(), oldSize.width(), newSize.width(),
                                       mask & FlexibleLeftMargin, mask & FlexibleWidth, mask & FlexibleRightMargin);
    const auto [y, height] = resizeAxis(old.y(), old.height(), oldSize.height(), newSize.height(),
                                        mask & FlexibleTopMargin, mask & FlexibleHeight, mask & FlexibleBottomMargin);
    setFrame(QRectF(x, y, width, height));
}

View* View::addSubview(View* view)
{
    // A null view or this view itself is returned unchanged and not added.
    if (!view || view == this)
        return view;
    if (view->m_superview)
        view->detachFromSuperview();
    view->setParentItem(this);
    view->m_superview = this;
    m_subviews.push_back(view);
    restackSubviews();
    view->didMoveToSuperview();
    return view;
}

void View::insertSubview(View* view, std::size_t index)
{
    // Appends first, then moves the view out of the back slot. The check below covers the case
    // where addSubview() refused it.
    addSubview(view);
    if (!view || view->m_superview != this)
        return;
    m_subviews.pop_back();
    // An index past the end puts the view in front.
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    restackSubviews();
}

std::unique_ptr<View> View::removeFromSuperview()
{
    if (!m_superview)
        return nullptr;
    detachFromSuperview();
    // The view is told it has no superview before ownership is handed to the caller.
    didMoveToSuperview();
    return std::unique_ptr<View>(this);
}

void View::detachFromSuperview()
{
    if (!m_superview)
        return;
    auto& siblings = m_superview->m_subviews;
    // Every entry of this view is erased from the former superview's list.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_superview = nullptr;
    setParentItem(nullptr);
    // Taking the item out of the scene stops it drawing and getting events at once.
    if (scene())
        scene()->removeItem(this);
}

void View::bringSubviewToFront(View* view)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    // Rotating the found view to the end puts it in front, since the list runs back to front.
    std::rotate(it, it + 1, m_subviews.end());
    restackSubviews();
}

void View::sendSubviewToBack(View* view)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    // Rotating it to the start puts it at the back; the order of the others is kept.
    std::rotate(m_subviews.begin(), it, it + 1);
    restackSubviews();
}

void View::restackSubviews()
{
    // Qt stacks siblings by z value; the subviews' order is the truth.
    for (std::size_t i = 0; i < m_subviews.size(); ++i)
        m_subviews[i]->setZValue(double(i) + m_subviews[i]->m_presentedZPosition * zPositionWeight);
}

bool View::isDescendantOfView(const View* view) const
{
    // Counts this view itself as a descendant.
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

Window* View::window() const
{
    // Starts at this view, so a window returns itself.
    for (View* v = const_cast<View*>(this); v; v = v->m_superview) {
        if (auto* window = qobject_cast<Window*>(v))
            return window;
    }
    return nullptr;
}

View* View::viewWithTag(int tag)
{
    // Depth first, checking this view before its subviews and the subviews back to front, so the
    // first match in that order wins.
    if (m_tag == tag)
        return this;
    for (View* subview : m_subviews) {
        if (View* found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

QPointF View::convertPoint(const QPointF& point, const View* fromView) const
{
    // A null view means scene coordinates; per the header, the windows cover the screen from its
    // origin.
    return fromView ? mapFromItem(fromView, point) : mapFromScene(point);
}

QPointF View::convertPointToView(const QPointF& point, const View* toView) const
{
    return toView ? mapToItem(toView, point) : mapToScene(point);
}

QRectF View::convertRect(const QRectF& rect, const View* fromView) const
{
    return fromView ? mapRectFromItem(fromView, rect) : mapRectFromScene(rect);
}

QRectF View::convertRectToView(const QRectF& rect, const View* toView) const
{
    return toView ? mapRectToItem(toView, rect) : mapRectToScene(rect);
}

void View::setAlpha(double alpha)
{
    // NaN becomes 0, and any other value is clamped into [0, 1].
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    updateItemGeometry();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    updateItemGeometry();
}

void View::setBackgroundColor(const Color& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    // Qt clips the children to this item's shape.
    setFlag(ItemClipsChildrenToShape, clips);
}

void View::setNeedsDisplay()
{
    update();
}

bool View::takesTouches() const
{
    // A view faded below 0.01 alpha counts as invisible for touches.
    return !m_hidden && m_userInteractionEnabled && m_alpha >= minimumHitAlpha;
}

QGraphicsItem* View::pressTargetAt(const QPointF& point)
{
    // A point outside this view's own bounds reaches none of its subviews, even ones drawn outside
    // the bounds.
    if (!takesTouches() || !pointInside(point))
        return nullptr;
    // childItems() is in stacking order, the order the scene draws and
    // delivers in; the front child comes last.
    const QList<QGraphicsItem*> children = childItems();
    // Walks the children in reverse, from front to back, so the first hit is the frontmost.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QGraphicsItem* child = *it;
        const QPointF childPoint = child->mapFromParent(point);
        if (auto* subview = dynamic_cast<View*>(child)) {
            if (QGraphicsItem* target = subview->pressTargetAt(childPoint))
                return target;
        } else if (child->isVisible() && child->isEnabled() && (child->acceptedMouseButtons() & Qt::LeftButton)
                   && child->contains(childPoint)) {
            // A child that is not a view is taken only when it is visible, enabled, accepts the
            // left button and contains the point.
            return child;
        }
    }
    // When no child takes the point, this view takes it.
    return this;
}

View* View::hitTest(const QPointF& point)
{
    // The cast gives nullptr when an embedded item takes the press.
    return dynamic_cast<View*>(pressTargetAt(point));
}

bool View::pointInside(const QPointF& point) const
{
    // Half-open test: with bounds from 0 to 320, x = 320 is outside.
    return point.x() >= m_bounds.left() && point.x() < m_bounds.right() && point.y() >= m_bounds.top()
        && point.y() < m_bounds.bottom();
}

Responder* View::nextResponder() const
{
    // A root view's controller comes before its superview.
    if (m_viewController)
        return m_viewController;
    return m_superview;
}

void View::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Painting uses the presented bounds, so an animated size draws as it is shown.
    const QRectF shown = m_presentedBounds;
    if (!m_backgroundColor.isClear() && m_presentedCornerRadius > 0) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_backgroundColor.qColor());
        painter->drawRoundedRect(shown, m_presentedCornerRadius, m_presentedCornerRadius);
        painter->restore();
    } else if (!m_backgroundColor.isClear()) {
        painter->fillRect(shown, m_backgroundColor.qColor());
    }
    // The save and restore keep any painter state set in drawRect() from leaking to later
    // painting.
    painter->save();
    drawRect(*painter, shown);
    painter->restore();
}

void View::drawRect(QPainter&, const QRectF&)
{
}

QImage View::renderToImage(double scale) const
{
    // Lent to a scene of its own for the call and put back as it was.
    return ViewSnapshot::render(const_cast<View&>(*this), scale);
}

bool View::sceneEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    // A double click starts a touch just as a press does.
    case QEvent::GraphicsSceneMouseDoubleClick:
        return handleMousePress(static_cast<QGraphicsSceneMouseEvent&>(*event));
    case QEvent::GraphicsSceneMouseMove:
        return handleMouseMove(static_cast<QGraphicsSceneMouseEvent&>(*event));
    case QEvent::GraphicsSceneMouseRelease:
        return handleMouseRelease(static_cast<QGraphicsSceneMouseEvent&>(*event));
    case QEvent::UngrabMouse:
        return handleMouseUngrab();
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(static_cast<QTouchEvent&>(*event));
    default:
        return QGraphicsObject::sceneEvent(event);
    }
}

bool View::takesPressAt(const QPointF& scenePoint)
{
    View* root = window();
    // The press is taken only when this exact view is the window's target; outside a window
    // nothing is taken.
    return root && root->pressTargetAt(root->mapFromScene(scenePoint)) == this;
}

// The scene offers a press to the items under it front to back; a view that
// is not the press target declines, so that the press goes on to the item
// that is (an embedded widget, or a view behind a non-interactive one).
bool View::handleMousePress(QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !takesPressAt(event.scenePos())) {
        event.ignore();
        // The press is ignored but still counts as handled, so the scene offers it to the next
        // item under the point.
        return true;
    }
    event.accept();
    Application::sharedApplication().beginTouch(Application::mouseTouchId, this, event.scenePos());
    return true;
}

// The view that took the press grabs the mouse: the moves and the release
// come here wherever they are, and go to the touch's view.
bool View::handleMouseMove(QGraphicsSceneMouseEvent& event)
{
    // Any move is sent; the application matches it to the mouse's touch by its id.
    Application::sharedApplication().sendTouch(Application::mouseTouchId, Touch::Phase::Moved, event.scenePos());
    return true;
}

bool View::handleMouseRelease(QGraphicsSceneMouseEvent& event)
{
    // Only a left-button release ends the touch.
    if (event.button() == Qt::LeftButton)
        Application::sharedApplication().sendTouch(Application::mouseTouchId, Touch::Phase::Ended, event.scenePos());
    return true;
}

// The grab goes before the release when the view is hidden, taken out of the
// scene or another item grabs the mouse: the touch is over without a lift.
bool View::handleMouseUngrab()
{
    Application* application = Application::existingApplication();
    // While a snapshot renders, an ungrab cancels no touch.
    if (ViewSnapshot::isRendering() || !application)
        return true;
    const Touch* touch = application->activeTouch(Application::mouseTouchId);
    const bool over = touch && (touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled);
    // Cancels only a touch that belongs to this view and has not already ended, at its last
    // location in screen coordinates.
    if (touch && touch->view() == this && !over)
        application->sendTouch(Application::mouseTouchId, Touch::Phase::Cancelled, touch->locationInView(nullptr));
    return true;
}

// Touch points from a touch screen: each finger is a touch of its own,
// begun on the view that takes a press where it goes down.
bool View::handleTouch(QTouchEvent& event)
{
    if (event.type() == QEvent::TouchBegin) {
        const QList<QEventPoint>& points = event.points();
        // At TouchBegin only the first point is hit-tested; when this view is not the target, the
        // whole event is ignored.
        if (points.isEmpty() || !takesPressAt(points.constFirst().scenePosition())) {
            event.ignore();
            return true;
        }
    }
    Application& application = Application::sharedApplication();
    for (const QEventPoint& point : event.points()) {
        // Each finger's touch id is firstTouchPointId plus the point's id, so the same finger
        // keeps the same touch across events.
        const int touchId = Application::firstTouchPointId + point.id();
        // A TouchCancel cancels every point, whatever state the point reports.
        if (event.type() == QEvent::TouchCancel)
            application.sendTouch(touchId, Touch::Phase::Cancelled, point.scenePosition());
        else
            application.sendTouch(touchId, Touch::phaseOf(point.state()), point.scenePosition());
    }
    event.accept();
    return true;
}
