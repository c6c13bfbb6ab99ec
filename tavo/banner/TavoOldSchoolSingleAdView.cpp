/*
 * Draws the classic banner and turns touches on it into clicks. drawRect paints either the ad's
 * picture or a glossy background with a text ad on it: a bevelled tile, text measured once and
 * cached in a TextBlock, an optional label, and room on the right for the action icon that setAd
 * installs. The first draw stamps the time that touch records count from. The touch handlers keep
 * the touched state and record each start and end, and an end inside the bounds hands all stored
 * records to the controller as interaction data.
 */
#include "TavoOldSchoolSingleAdView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "platform/view/ImageView.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/view/Touch.h"
#include "platform/view/TouchSet.h"
#include "tavo/ads/TavoAd.h"
#include "tavo/banner/TavoBannerDelegate.h"
#include "tavo/service/TavoLocalizer.h"

#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace {
constexpr double pi = std::numbers::pi;

// A null image has no size at all: it takes no room.
QSizeF sizeOf(const Image& image)
{
    return image.isNull() ? QSizeF(0, 0) : image.size();
}

Font fontNamed(const QString& name, double size, bool bold)
{
    // Falls back to the system font, bold or regular to match, when no font of that name is
    // available.
    if (std::optional<Font> font = Font::fontWithName(name, size))
        return *font;
    return bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size);
}

Font textFont()
{
    return fontNamed(QStringLiteral("Helvetica-Bold"), TavoOldSchoolSingleAdView::textFontSize, true);
}

Font labelFont()
{
    return fontNamed(QStringLiteral("Helvetica"), TavoOldSchoolSingleAdView::labelFontSize, false);
}
}

TavoOldSchoolSingleAdView::TavoOldSchoolSingleAdView(const QRectF& frame)
    : TavoSingleAdView(frame)
{
}

void TavoOldSchoolSingleAdView::setAd(std::shared_ptr<TavoAd> ad)
{
    // The icon is read before the ad is moved into the base class, which leaves ad empty; a null
    // ad gives a null icon and so an empty icon view.
    const Image icon = ad ? ad->actionImage() : Image();
    TavoSingleAdView::setAd(std::move(ad));
    setActionIcon(icon);
}

void TavoOldSchoolSingleAdView::setActionIcon(const Image& icon)
{
    // The previous icon view is taken out of the view tree and destroyed at the end of this
    // statement.
    if (View* old = clickAnimationView())
        std::unique_ptr<View> gone = old->removeFromSuperview();
    const QSizeF size = sizeOf(icon);
    // In a 320 by 48 banner a 30 by 30 icon lands at x = 320 - 4 - 30 = 286, y = (48 - 30) / 2 =
    // 9; a null icon gives a zero-size view at x = 316.
    auto iconView = std::make_unique<ImageView>(QRectF(bounds().width() - iconRightMargin - size.width(),
                                                       (bounds().height() - size.height()) * 0.5, size.width(),
                                                       size.height()));
    iconView->setImage(icon);
    iconView->setBackgroundColor(Color::clearColor());
    iconView->setOpaque(false);
    setClickAnimationView(addSubview(std::move(iconView)));
}

double TavoOldSchoolSingleAdView::timeIntervalSinceFirstRender() const
{
    if (!m_dateOfFirstRender)
        return 0;
    // Negated so that a first draw in the past gives a positive number of seconds.
    return -m_dateOfFirstRender->timeIntervalSinceNow();
}

// ---- Drawing ----

void TavoOldSchoolSingleAdView::noteFirstRender()
{
    if (!m_dateOfFirstRender)
        m_dateOfFirstRender = Date::now();
}

void TavoOldSchoolSingleAdView::drawRect(QPainter& painter, const QRectF&)
{
    const std::shared_ptr<TavoAd>& shown = ad();
    // Until an ad is ready nothing is drawn and no first-render time is set, so touch times only
    // count from a visible ad.
    if (!shown || !shown->readyForDisplay())
        return;
    noteFirstRender();
    painter.setClipRect(bounds(), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    // A picture banner is its image drawn at its own size from the top-left corner, with no
    // background or text, and loadAccountingPixel is called on each such draw.
    if (shown->medium() == TavoAd::mediumBannerImage) {
        shown->userImage().drawAtPoint(painter, QPointF(0, 0));
        shown->loadAccountingPixel();
        return;
    }
    // Text ads get the gloss in the ad's background colour first, with tile, text and label
    // painted over it.
    drawShineBackgroundWithBaseColor(painter, shown->backgroundColor());
    drawTextAd(painter);
}

void TavoOldSchoolSingleAdView::drawTextAd(QPainter& painter)
{
    const TavoAd& shown = *ad();
    const double width = bounds().width();
    const double height = bounds().height();
    const Image& image = shown.userImage();
    // The tile is one point larger than the image each way; a 38-point image in a 48-point banner
    // starts at y = (48 - 39) / 2 = 4.5.
    const QSizeF tile = sizeWithBevelsAndRoundedCornersForImage(image);
    drawImage(painter, image, QPointF(tileLeft, (height - tile.height()) * 0.5), tileCornerRadius);

    // Text runs from just past the tile to just short of the icon: with a 320-wide banner, a
    // 38-point image and a 30-point icon, left = 39 + 4 + 8 = 51 and rightLimit = 320 - 4 - 30 - 8
    // = 278, giving 227 points of width.
    const double left = tile.width() + tileLeft + tileTextGap;
    const double rightLimit = width - iconRightMargin - sizeOf(shown.actionImage()).width() - textIconGap;
    const TextBlock& block = textBlock(shown.text().value_or(QString()), QSizeF(rightLimit - left, height));

    // Text and label are centred together as one block: a 16-point text with an 11-point label
    // gives 16 + 4 + 11 = 31, so top = (48 - 31) / 2 = 8.5.
    double blockHeight = block.textSize.height();
    if (!block.label.isEmpty())
        blockHeight += textLabelGap + block.labelSize.height();
    const double top = (height - blockHeight) * 0.5;
    // The fill set here also colours the label, which is drawn next.
    shown.textColor().setFill(painter);
    StringDrawing::drawInRect(painter, block.shown, QRectF(QPointF(left, top), block.textSize), textFont());
    if (!block.label.isEmpty()) {
        // The label is aligned to the right at rightLimit, one gap below the text.
        StringDrawing::drawInRect(
            painter, block.label,
            QRectF(QPointF(rightLimit - block.labelSize.width(), top + block.textSize.height() + textLabelGap),
                   block.labelSize),
            labelFont());
    }
}

const TavoOldSchoolSingleAdView::TextBlock& TavoOldSchoolSingleAdView::textBlock(const QString& text,
                                                                                const QSizeF& area)
{
    // Measuring lays the text out: done again only when the text or its
    // area changes, and only for the part that can show, so a draw costs
    // the same however long the ad's text is.
    if (!m_textBlock || m_textBlock->text != text || m_textBlock->area != area) {
        ++m_textMeasurementCount;
        TextBlock block{text, area, StringDrawing::visiblePart(text, textFont(), area), {}, {}, {}};
        block.textSize = StringDrawing::sizeWithFont(block.shown, textFont(), area);
        m_textBlock = std::move(block);
    }
    // The label follows the localized strings, which may arrive later.
    const QString label = m_textBlock->textSize.height() <= labelShownUpToTextHeight
        ? TavoLocalizer::sharedLocalizer().localizedStringForKey(QStringLiteral("Ads by Tavo"))
        : QString();
    // The label is shown only while the text takes at most 24 points of height, so a text 16 high
    // gets it and one 32 high does not; its size is measured again only when the label string
    // changes, to or from empty included.
    if (label != m_textBlock->label) {
        m_textBlock->label = label;
        m_textBlock->labelSize = StringDrawing::sizeWithFont(label, labelFont());
    }
    // The reference points into the cached member and so stays valid only until the next call.
    return *m_textBlock;
}

void TavoOldSchoolSingleAdView::drawShineBackgroundWithBaseColor(QPainter& painter, const Color& baseColor) const
{
    const double width = bounds().width();
    const double height = bounds().height();
    // White goes down first, so the half-transparent top of the gloss shows lighter than the base
    // colour.
    painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    // The gloss runs from the base colour at half alpha at the top to the full base colour at
    // 43.75% of the height, 21 points down in a 48-point banner.
    const Gradient gloss({baseColor.colorWithAlphaComponent(glossTopAlpha), baseColor}, {0.0, 1.0});
    // Past the end the base colour goes on: the gloss covers the upper part only.
    gloss.drawLinear(painter, QPointF(width * 0.5, 0), QPointF(width * 0.5, height * glossEnd),
                     Gradient::DrawsAfterEndLocation);
}

QSizeF TavoOldSchoolSingleAdView::sizeWithBevelsAndRoundedCornersForImage(const Image& image)
{
    const QSizeF size = sizeOf(image);
    // The extra point holds the half-point bevel drawn around the image; a null image still gives
    // a 1 by 1 tile.
    return {size.width() + 1, size.height() + 1};
}

QRectF TavoOldSchoolSingleAdView::rectForTileImage(const Image& image, const QRectF& parentContainer)
{
    const QSizeF tile = sizeWithBevelsAndRoundedCornersForImage(image);
    // The tile sits 6 points from the container's left edge, centred vertically: a 39-point tile
    // in a 48-point container gets y = 4.5.
    return {QPointF(6, (parentContainer.height() - tile.height()) * 0.5), tile};
}

void TavoOldSchoolSingleAdView::drawTileImage(QPainter& painter, const Image& image, const QRectF& rect)
{
    drawImage(painter, image, rect.topLeft(), tileCornerRadius);
}

void TavoOldSchoolSingleAdView::drawImage(QPainter& painter, const Image& image, const QPointF& p, double r)
{
    const QSizeF size = sizeOf(image);
    const double w = size.width();
    const double h = size.height();

    // The picture inside the rounded rectangle, filled through an image
    // brush rather than clipped, so that its corners are smoothed.
    if (!image.isNull()) {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(p.x() + 0.5, p.y() + 0.5, w, h), r + 0.5, r + 0.5);
        QBrush picture(image.qImage());
        // The brush pattern is moved to p, so the image's top-left corner meets the tile's corner
        // rather than the painter's origin.
        picture.setTransform(QTransform::fromTranslate(p.x(), p.y()));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(corners, picture);
        painter.restore();
    }

    // The outline: dark along the top and left, light along the right and
    // bottom, as if lit from below.
    const double left = p.x() + 0.25;
    const double top = p.y() + 0.25;
    const double right = p.x() + w + 0.75;
    const double bottom = p.y() + h + 0.75;
    // The outline sits a quarter point left of and above the image and three quarters past its
    // right and bottom edges, so each half-point stroke covers the half point just outside the
    // filled rounded rectangle.
    const QPointF topLeftCentre(left + r, top + r);
    const QPointF topRightCentre(right - r, top + r);
    const QPointF bottomRightCentre(right - r, bottom - r);
    const QPointF bottomLeftCentre(left + r, bottom - r);
    const Color dark = Color::colorWithWhite(bevelDarkWhite, 1);
    const Color light = Color::colorWithWhite(bevelLightWhite, 1);

    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Flat caps keep a stroke from running past its end, so the dark and light parts do not
    // overlap where they meet.
    auto stroke = [&](const Path& path, const Color& colour) {
        QPen pen(colour.qColor(), bevelLineWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        path.stroke(painter);
    };

    // The outline is split in the middle of the top-right arc (7π/4) and of the bottom-left arc
    // (3π/4), so dark turns to light on the diagonal through those corners.
    Path upper;
    upper.moveToPoint(QPointF(left, bottom - r));
    upper.addLineToPoint(QPointF(left, top + r));
    upper.addArc(topLeftCentre, r, pi, 3 * pi / 2, false);
    upper.addLineToPoint(QPointF(right - r, top));
    upper.addArc(topRightCentre, r, 3 * pi / 2, 7 * pi / 4, false);
    stroke(upper, dark);

    // The light part starts where the dark part stopped on the top-right arc and ends halfway
    // round the bottom-left arc.
    Path lower;
    lower.addArc(topRightCentre, r, 7 * pi / 4, 2 * pi, false);
    lower.addLineToPoint(QPointF(right, bottom - r));
    lower.addArc(bottomRightCentre, r, 0, pi / 2, false);
    lower.addLineToPoint(QPointF(left + r, bottom));
    lower.addArc(bottomLeftCentre, r, pi / 2, 3 * pi / 4, false);
    stroke(lower, light);

    // The rest of the bottom-left arc ends at (left, bottom - r), where upper began, which closes
    // the dark outline.
    Path corner;
    corner.addArc(bottomLeftCentre, r, 3 * pi / 4, pi, false);
    stroke(corner, dark);
    painter.restore();
}

// ---- Touches ----

bool TavoOldSchoolSingleAdView::touchIsInSelf(const Touch& touch) const
{
    const QPointF point = touch.locationInView(this);
    // Right and bottom edges are excluded, so in a 320-wide view x = 320 counts as outside.
    return point.x() >= 0 && point.x() < bounds().width() && point.y() >= 0 && point.y() < bounds().height();
}

void TavoOldSchoolSingleAdView::recordTouch(const Touch& touch, bool isTouchEnd)
{
    // The list is made on the first recorded touch; clickDidHappen resets it to nothing, and
    // storedTouches reads empty in either state.
    if (!m_storedTouches)
        m_storedTouches.emplace();
    TavoSingleAdView::recordTouch(touch, isTouchEnd, *this, timeIntervalSinceFirstRender(), *m_storedTouches);
}

void TavoOldSchoolSingleAdView::touchesBegan(const TouchSet& touches, const Event&)
{
    // Any start marks the view touched, but only one touch of the set is recorded, even when
    // several fingers come down.
    setTouched(true);
    if (const Touch* touch = touches.anyObject())
        recordTouch(*touch, false);
}

void TavoOldSchoolSingleAdView::touchesMoved(const TouchSet& touches, const Event&)
{
    // A move only updates the touched state as the finger leaves or re-enters the bounds; it adds
    // no record.
    if (const Touch* touch = touches.anyObject())
        setTouched(touchIsInSelf(*touch));
}

void TavoOldSchoolSingleAdView::touchesEnded(const TouchSet& touches, const Event&)
{
    // Cleared before the touch is looked at, so even a set with no touch ends the touched state.
    setTouched(false);
    const Touch* touch = touches.anyObject();
    if (!touch)
        return;
    recordTouch(*touch, true);
    // Only an end inside the bounds is a click; an end outside leaves its start and end records
    // for the next click.
    if (touchIsInSelf(*touch))
        clickDidHappen();
}

void TavoOldSchoolSingleAdView::touchesCancelled(const TouchSet&, const Event&)
{
    // A cancel records nothing and keeps the stored records.
    setTouched(false);
}

void TavoOldSchoolSingleAdView::clickDidHappen()
{
    QList<JSONValue> records;
    // Each record string becomes one element of the JSON array, in the order recorded.
    for (const QString& record : storedTouches())
        records.append(record);
    const JSONValue data = JSONValue::object({{QStringLiteral("interactions"), JSONValue::array(records)}});
    // The records are dropped whether or not a controller is there to receive them.
    m_storedTouches.reset();
    // With no controller nothing is sent.
    if (const std::shared_ptr<TavoBannerDelegate> controller = this->controller())
        controller->click(*this, data);
}
