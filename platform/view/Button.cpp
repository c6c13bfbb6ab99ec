/*
 * Stores a push button's titles, title colors, shadow colors, images and background images in
 * hashes keyed by the integer value of a control state, and draws them. Each lookup tries the
 * exact current state, then the Normal entry, then a fixed fallback. Every setter stores its value
 * and asks for a redraw. drawRect paints the background, or a translucent dark fill when
 * highlighted without one, and then drawContent centres the image and title together in the
 * bounds.
 */
#include "Button.h"

#include "platform/graphics/StringDrawing.h"

#include <QPainter>

namespace {
// Alpha of the black laid over pressed content, used both to darken images and as the plain
// highlighted fill.
constexpr double pressedShade = 0.35;
// Margin taken off each side of the bounds before the title is measured.
constexpr double titleInset = 4;

// SourceAtop only paints where the image already has coverage, so transparent pixels stay
// transparent and just the visible shape darkens.
QImage darkened(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(result.rect(), QColor::fromRgbF(0, 0, 0, pressedShade));
    return result;
}
}

Button::Button(const QRectF& frame)
    : Control(frame)
    , m_titleFont(Font::boldSystemFontOfSize(15))
{
    m_titleColors.insert(Normal, Color::whiteColor());
}

// The key is the whole combined state, so Highlighted plus Selected (1 | 4 = 5) does not match an
// entry stored for Highlighted alone and falls to the Normal entry.
template <typename T>
T Button::valueForState(const QHash<int, T>& values, ControlState state, const T& fallback)
{
    const auto found = values.constFind(int(state));
    if (found != values.constEnd())
        return *found;
    return values.value(int(Normal), fallback);
}

void Button::setTitle(const QString& title, ControlState state)
{
    m_titles.insert(int(state), title);
    setNeedsDisplay();
}

QString Button::titleForState(ControlState state) const
{
    return valueForState(m_titles, state, QString());
}

void Button::setTitleColor(const Color& color, ControlState state)
{
    m_titleColors.insert(int(state), color);
    setNeedsDisplay();
}

Color Button::titleColorForState(ControlState state) const
{
    return valueForState(m_titleColors, state, Color::whiteColor());
}

void Button::setTitleShadowColor(const Color& color, ControlState state)
{
    m_titleShadowColors.insert(int(state), color);
    setNeedsDisplay();
}

Color Button::titleShadowColorForState(ControlState state) const
{
    return valueForState(m_titleShadowColors, state, Color::clearColor());
}

void Button::setTitleShadowOffset(const QPointF& offset)
{
    m_titleShadowOffset = offset;
    setNeedsDisplay();
}

void Button::setTitleFont(const Font& font)
{
    m_titleFont = font;
    setNeedsDisplay();
}

void Button::setImage(const Image& image, ControlState state)
{
    m_images.insert(int(state), image);
    setNeedsDisplay();
}

Image Button::imageForState(ControlState state) const
{
    return valueForState(m_images, state, Image());
}

void Button::setBackgroundImage(const Image& image, ControlState state)
{
    m_backgroundImages.insert(int(state), image);
    setNeedsDisplay();
}

Image Button::backgroundImageForState(ControlState state) const
{
    return valueForState(m_backgroundImages, state, Image());
}

// Example: with only a Normal image and the button highlighted, the lookup returns the Normal
// image, the hash has no entry for 1, and the image is darkened.
QImage Button::shownImage(const QHash<int, Image>& images) const
{
    const Image image = valueForState(images, state(), Image());
    if (image.isNull())
        return {};
    const bool hasOwnPressedImage = images.contains(int(state())) && state() != Normal;
    return isHighlighted() && !hasOwnPressedImage ? darkened(image.qImage()) : image.qImage();
}

void Button::drawRect(QPainter& painter, const QRectF& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage background = shownImage(m_backgroundImages);
    if (!background.isNull())
        painter.drawImage(bounds(), background);
    else if (isHighlighted())
        painter.fillRect(bounds(), QColor::fromRgbF(0, 0, 0, pressedShade));
    // Content is drawn after the background so the image and title sit above it.
    drawContent(painter);
}

void Button::drawContent(QPainter& painter)
{
    const QImage image = shownImage(m_images);
    const QString title = currentTitle();
    const QRectF area = bounds().adjusted(titleInset, titleInset, -titleInset, -titleInset);
    const QSizeF imageSize = image.isNull() ? QSizeF() : QSizeF(image.size());
    // The title's width is limited to what the image leaves, never below zero.
    const QSizeF titleSize = title.isEmpty()
        ? QSizeF()
        : StringDrawing::sizeWithFont(title, m_titleFont, QSizeF(std::max(0.0, area.width() - imageSize.width()), area.height()));

    // Image and title side by side, centred together.
    const double left = bounds().center().x() - (imageSize.width() + titleSize.width()) / 2;
    // Example: bounds from 0 to 100, image 20 wide, title 40 wide: left is 50 − 30 = 20, the image
    // spans 20–40 and the title 40–80.
    if (!image.isNull())
        painter.drawImage(QPointF(left, bounds().center().y() - imageSize.height() / 2), image);
    if (title.isEmpty())
        return;
    const QRectF titleRect(QPointF(left + imageSize.width(), bounds().center().y() - titleSize.height() / 2), titleSize);
    // The shadow is drawn first so the title paints over it; a clear shadow, the default, draws
    // nothing.
    const Color shadow = titleShadowColorForState(state());
    if (!shadow.isClear()) {
        shadow.setFill(painter);
        StringDrawing::drawInRect(painter, title, titleRect.translated(m_titleShadowOffset), m_titleFont, Qt::AlignHCenter);
    }
    titleColorForState(state()).setFill(painter);
    StringDrawing::drawInRect(painter, title, titleRect, m_titleFont, Qt::AlignHCenter);
}
