/*
 * Draws and runs the shared part of a button bar. drawRect paints a vertical gradient from the
 * base colour and then each non-space item in the rectangle the subclass gives for it; the touch
 * handlers follow one item from press to release. Items and rectangles come from the subclass's
 * shownItems and itemRects, paired by index and cut to the shorter list. Subclasses must call
 * itemsDidChange when their items change: it reconnects each item's changed() signal to a redraw
 * and drops any item being tracked.
 */
#include "BarView.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "Touch.h"
#include "TouchSet.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// The default bars' dark blue, and the black style's near black.
const Color defaultBarColor = Color::colorWithRed(0.24, 0.34, 0.52, 1);
const Color blackBarColor = Color::colorWithWhite(0.12, 1);
const Color doneButtonColor = Color::colorWithRed(0.18, 0.38, 0.82, 1);

// Bordered buttons are at most this tall, and shorter in bars under 38 points (the rect height
// minus 8).
constexpr double borderedHeight = 30;
constexpr double borderRadius = 5;
constexpr double titlePadding = 10;
constexpr double imagePadding = 8;
constexpr double glyphSize = 20;
constexpr double glyphItemWidth = 30;
constexpr double disabledOpacity = 0.4;
constexpr double gradientLighter = 135; // percent, QColor::lighter
constexpr double gradientDarker = 125;  // percent, QColor::darker

Font itemFont() { return Font::boldSystemFontOfSize(12); }

// QColor's factors are percentages: lighter(135) makes the colour 1.35 times as bright, and
// darker(125) divides its brightness by 1.25.
QColor lighter(const Color& color, int percent) { return color.qColor().lighter(percent); }
QColor darker(const Color& color, int percent) { return color.qColor().darker(percent); }

void drawStopGlyph(QPainter& painter, const QRectF& box)
{
    // A filled square 60 percent of the box wide: 12 points, centred, in the 20-point glyph box,
    // using the brush drawItem set.
    const double side = box.width() * 0.6;
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
}

void drawRefreshGlyph(QPainter& painter, const QRectF& box)
{
    const QRectF ring = box.adjusted(3, 3, -3, -3);
    QPen pen(painter.brush().color(), 2.2, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // An open circle, its gap at the top right, with the arrow head there.
    painter.drawArc(ring, 80 * 16, 290 * 16);
    const double angle = 10 * M_PI / 180;
    // The arrow head sits at the arc's end at 10 degrees; the sine is subtracted because screen y
    // grows downward.
    const QPointF tip = ring.center() + QPointF(std::cos(angle) * ring.width() / 2, -std::sin(angle) * ring.height() / 2);
    QPainterPath head;
    head.moveTo(tip + QPointF(-4.5, -1));
    head.lineTo(tip + QPointF(4.5, -1));
    head.lineTo(tip + QPointF(0, 5));
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.color());
    painter.drawPath(head);
}

void drawActionGlyph(QPainter& painter, const QRectF& box)
{
    const QColor colour = painter.brush().color();
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // A box open at the top right, with an arrow leaving it.
    const QRectF tray(box.left() + 2, box.top() + 7, box.width() - 8, box.height() - 9);
    QPainterPath outline;
    outline.moveTo(tray.left() + tray.width() * 0.5, tray.top());
    outline.lineTo(tray.topLeft());
    outline.lineTo(tray.bottomLeft());
    outline.lineTo(tray.bottomRight());
    outline.lineTo(tray.right(), tray.top() + tray.height() * 0.55);
    painter.drawPath(outline);
    const QPointF from(tray.left() + tray.width() * 0.35, tray.bottom() - tray.height() * 0.35);
    const QPointF to(box.right() - 1, box.top() + 3);
    painter.drawLine(from, to);
    painter.drawLine(to, to + QPointF(-6, 0));
    painter.drawLine(to, to + QPointF(0, 6));
}
} // namespace

BarView::BarView(const QRectF& frame)
    : View(frame)
{
    setClipsToBounds(true);
}

BarView::~BarView()
{
    // Items are shared and can outlive the bar, so their changed() signals are cut off from it
    // here.
    for (const QMetaObject::Connection& connection : m_itemConnections)
        QObject::disconnect(connection);
}

void BarView::setBarStyle(BarStyle style)
{
    if (style == m_barStyle)
        return;
    m_barStyle = style;
    setNeedsDisplay();
}

// Codes are the enum's values: 1 gives Black, 2 gives BlackTranslucent, and 0 or any other number
// gives Default.
BarView::BarStyle BarView::barStyleFromCode(int code)
{
    switch (code) {
    case int(BarStyle::Black):
        return BarStyle::Black;
    case int(BarStyle::BlackTranslucent):
        return BarStyle::BlackTranslucent;
    default:
        return BarStyle::Default;
    }
}

void BarView::setTintColor(const std::optional<Color>& color)
{
    if (color == m_tintColor)
        return;
    m_tintColor = color;
    setNeedsDisplay();
}

Color BarView::baseColor() const
{
    // A tint's alpha is forced to 1, so a translucent tint still gives an opaque bar; without a
    // tint, both black styles use the same near black.
    if (m_tintColor)
        return m_tintColor->colorWithAlphaComponent(1);
    return m_barStyle == BarStyle::Default ? defaultBarColor : blackBarColor;
}

BarButtonItem* BarView::itemAt(const QPointF& point) const
{
    const std::vector<std::shared_ptr<BarButtonItem>> items = shownItems();
    const std::vector<QRectF> rects = itemRects();
    // Only indices present in both lists are checked, and spaces are skipped, so a point on a
    // space gives nullptr. Where rectangles overlap, the earlier item wins.
    for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
        if (!items[i]->isSpace() && rects[i].contains(point))
            return items[i].get();
    }
    return nullptr;
}

void BarView::itemsDidChange()
{
    for (const QMetaObject::Connection& connection : m_itemConnections)
        QObject::disconnect(connection);
    m_itemConnections.clear();
    // One connection per shown item, stored so the next call or the destructor can remove it; an
    // item shown twice gets two.
    for (const std::shared_ptr<BarButtonItem>& item : shownItems())
        m_itemConnections.push_back(QObject::connect(item.get(), &BarButtonItem::changed, this, [this] { setNeedsDisplay(); }));
    // The tracked item may no longer be shown, so any touch in progress stops highlighting and
    // sends no action.
    m_trackedItem.reset();
    setNeedsDisplay();
}

double BarView::contentWidth(const BarButtonItem& item) const
{
    // An item's own width wins, even for a space; a space without one takes 0 here.
    if (item.width() > 0)
        return item.width();
    if (item.isSpace())
        return 0;
    const bool bordered = bordersEveryButton() || item.isBordered();
    // An image gets 8 points of padding on each side when bordered and 8 in total otherwise: a
    // 24-point image is 40 wide bordered, 32 plain. Titles get 10 points a side around their
    // rounded-up text width. With neither, the item is a 30-point glyph.
    if (!item.image().isNull())
        return item.image().size().width() + (bordered ? 2 * imagePadding : imagePadding);
    if (!item.title().isEmpty())
        return std::ceil(StringDrawing::sizeWithFont(item.title(), itemFont()).width()) + 2 * titlePadding;
    return glyphItemWidth;
}

void BarView::drawRect(QPainter& painter, const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    const Color base = baseColor();
    // The top is 35 percent lighter, the middle is the base colour and the bottom is darkened by
    // 1.25; a line at half brightness then runs half a point above the bottom edge.
    gradient.setColorAt(0, lighter(base, int(gradientLighter)));
    gradient.setColorAt(0.5, base.qColor());
    gradient.setColorAt(1, darker(base, int(gradientDarker)));
    painter.fillRect(rect, gradient);
    painter.setPen(darker(base, 200));
    painter.drawLine(rect.bottomLeft() - QPointF(0, 0.5), rect.bottomRight() - QPointF(0, 0.5));

    const std::vector<std::shared_ptr<BarButtonItem>> items = shownItems();
    const std::vector<QRectF> rects = itemRects();
    for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
        if (items[i]->isSpace())
            continue;
        const bool highlighted = items[i] == m_trackedItem && m_trackedInside;
        // save and restore keep each item's opacity, pen and brush from reaching the next item.
        painter.save();
        drawItem(painter, *items[i], rects[i], highlighted);
        painter.restore();
    }
}

void BarView::drawItem(QPainter& painter, const BarButtonItem& item, const QRectF& rect, bool highlighted) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!item.isEnabled())
        painter.setOpacity(disabledOpacity);
    const bool bordered = bordersEveryButton() || item.isBordered();
    if (bordered) {
        // In a 44-point bar the button is 30 high and centred vertically; in a 30-point bar it is
        // 22.
        const double height = std::min(borderedHeight, rect.height() - 8);
        const QRectF button(rect.left(), rect.center().y() - height / 2, rect.width(), height);
        const Color fill = item.style() == BarButtonItem::Style::Done ? doneButtonColor : baseColor();
        QLinearGradient gradient(button.topLeft(), button.bottomLeft());
        // A highlighted button is darker: its top is not lightened and its bottom is darkened by
        // 1.7 instead of 1.15.
        gradient.setColorAt(0, lighter(fill, highlighted ? 100 : 120));
        gradient.setColorAt(1, darker(fill, highlighted ? 170 : 115));
        painter.setBrush(gradient);
        painter.setPen(QPen(darker(baseColor(), 180), 1));
        painter.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), borderRadius, borderRadius);
    } else if (highlighted) {
        // A plain item glows where the finger is.
        QRadialGradient glow(rect.center(), rect.height() / 2);
        glow.setColorAt(0, QColor(255, 255, 255, 150));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(rect, glow);
    }

    if (!item.image().isNull()) {
        QSizeF size = item.image().size();
        // Images taller than the rect minus 8 are scaled down, keeping their aspect ratio; smaller
        // ones keep their size. An image item draws no title or glyph.
        if (size.height() > rect.height() - 8)
            size.scale(size.width(), rect.height() - 8, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size),
                          item.image().qImage());
        return;
    }
    painter.setBrush(Qt::white);
    Color::whiteColor().setFill(painter);
    const QString title = item.title();
    if (!title.isEmpty()) {
        const Font font = itemFont();
        const QSizeF size = StringDrawing::sizeWithFont(title, font);
        const QRectF textRect(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
        StringDrawing::drawInRect(painter, title, textRect.adjusted(-1, 0, 1, 0), font, Qt::AlignHCenter);
        return;
    }
    const QRectF glyph(rect.center() - QPointF(glyphSize / 2, glyphSize / 2), QSizeF(glyphSize, glyphSize));
    // A non-system item without image or title takes the default case and draws nothing.
    switch (item.systemItem().value_or(BarButtonItem::SystemItem::FixedSpace)) {
    case BarButtonItem::SystemItem::Stop:
        drawStopGlyph(painter, glyph);
        break;
    case BarButtonItem::SystemItem::Refresh:
        drawRefreshGlyph(painter, glyph);
        break;
    case BarButtonItem::SystemItem::Action:
        drawActionGlyph(painter, glyph);
        break;
    default:
        break;
    }
}

void BarView::touchesBegan(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    BarButtonItem* item = touch ? itemAt(touch->locationInView(this)) : nullptr;
    m_trackedItem.reset();
    if (!item || !item->isEnabled())
        return;
    // The raw pointer from itemAt is matched back to its shared pointer, so the tracked item stays
    // alive even if the subclass stops holding it.
    for (const std::shared_ptr<BarButtonItem>& shown : shownItems()) {
        if (shown.get() == item)
            m_trackedItem = shown;
    }
    m_trackedInside = true;
    setNeedsDisplay();
}

void BarView::touchesMoved(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    if (!m_trackedItem || !touch)
        return;
    // Redraws only when the finger crosses the item's edge, not on every move.
    const bool inside = itemAt(touch->locationInView(this)) == m_trackedItem.get();
    if (inside != m_trackedInside) {
        m_trackedInside = inside;
        setNeedsDisplay();
    }
}

void BarView::touchesEnded(const TouchSet& touches, const Event&)
{
    const Touch* touch = touches.anyObject();
    // Moved into a local so the item survives its own action, and tracking is already over when
    // the action runs.
    const std::shared_ptr<BarButtonItem> item = std::move(m_trackedItem);
    m_trackedItem.reset();
    if (!item || !touch)
        return;
    setNeedsDisplay();
    // The action is sent only when the finger lifts on the same item it began on.
    if (itemAt(touch->locationInView(this)) == item.get())
        item->sendAction(); // may take this bar away; nothing of it is used after
}

void BarView::touchesCancelled(const TouchSet&, const Event&)
{
    if (!m_trackedItem)
        return;
    m_trackedItem.reset();
    setNeedsDisplay();
}
