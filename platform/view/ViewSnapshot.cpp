#include "ViewSnapshot.h"

#include "View.h"

#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

namespace {
bool isInSubtree(const QGraphicsItem* item, const QGraphicsItem* root)
{
    return item && (item == root || root->isAncestorOf(item));
}

// The item's siblings (children of its parent, or the scene's top-level
// items) in stacking order.
QList<QGraphicsItem*> siblingsOf(const QGraphicsItem& item)
{
    if (QGraphicsItem* parent = item.parentItem())
        return parent->childItems();
    QList<QGraphicsItem*> topLevel;
    if (QGraphicsScene* scene = item.scene()) {
        for (QGraphicsItem* other : scene->items(Qt::AscendingOrder)) {
            if (!other->parentItem())
                topLevel.append(other);
        }
    }
    return topLevel;
}

// The first sibling stacked above item at the same z value: Qt orders such
// siblings by insertion, which a move out and back in would change.
QGraphicsItem* nextSiblingOfSameZ(const QGraphicsItem& item)
{
    const QList<QGraphicsItem*> siblings = siblingsOf(item);
    const qsizetype index = siblings.indexOf(const_cast<QGraphicsItem*>(&item));
    for (qsizetype i = index + 1; index >= 0 && i < siblings.size(); ++i) {
        if (siblings[i]->zValue() == item.zValue())
            return siblings[i];
    }
    return nullptr;
}

// Lends a view to a private scene and, when it goes, puts everything back.
class Loan {
public:
    explicit Loan(View& view)
        : m_view(view)
        , m_parent(view.parentItem())
        , m_home(view.scene())
        , m_nextSibling(nextSiblingOfSameZ(view))
        , m_focus(m_home && isInSubtree(m_home->focusItem(), &view) ? m_home->focusItem() : nullptr)
        , m_grabber(m_home && isInSubtree(m_home->mouseGrabberItem(), &view) ? m_home->mouseGrabberItem() : nullptr)
        , m_pos(view.pos())
        , m_transform(view.transform())
        , m_opacity(view.opacity())
        , m_effectEnabled(view.graphicsEffect() && view.graphicsEffect()->isEnabled())
    {
        // Unindexed, as the application's scene: Qt's BSP index keeps stale
        // entries for the children of items with effects.
        m_scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        if (m_parent)
            view.setParentItem(nullptr);
        m_scene.addItem(&view);
        view.setPos(0, 0);
        view.setTransform(QTransform());
        view.setOpacity(1);
        if (m_effectEnabled)
            view.graphicsEffect()->setEnabled(false);
    }

    ~Loan()
    {
        m_scene.removeItem(&m_view);
        m_view.setPos(m_pos);
        m_view.setTransform(m_transform);
        m_view.setOpacity(m_opacity);
        if (m_effectEnabled)
            m_view.graphicsEffect()->setEnabled(true);
        if (m_parent)
            m_view.setParentItem(m_parent);
        else if (m_home)
            m_home->addItem(&m_view);
        if (m_nextSibling && m_nextSibling->zValue() == m_view.zValue())
            m_view.stackBefore(m_nextSibling);
        if (m_focus)
            m_focus->setFocus(Qt::OtherFocusReason);
        if (m_grabber)
            m_grabber->grabMouse();
    }

    QGraphicsScene& scene() { return m_scene; }

    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

private:
    View& m_view;
    QGraphicsItem* m_parent;
    QGraphicsScene* m_home;
    QGraphicsItem* m_nextSibling;
    QGraphicsItem* m_focus;
    QGraphicsItem* m_grabber;
    QPointF m_pos;
    QTransform m_transform;
    double m_opacity;
    bool m_effectEnabled;
    QGraphicsScene m_scene; // emptied by the destructor's body: it would delete what it holds
};
}

QImage ViewSnapshot::render(View& view, double scale)
{
    if (!(scale > 0))
        return {};
    const QRectF bounds = view.bounds();
    const QSizeF target = bounds.size() * scale;
    const QSize pixels(int(std::ceil(target.width())), int(std::ceil(target.height())));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    ++s_depth;
    {
        Loan loan(view);
        loan.scene().render(&painter, QRectF(QPointF(), target), bounds, Qt::IgnoreAspectRatio);
    }
    --s_depth;
    return image;
}
