#include "StringDrawing.h"

#include "Font.h"

#include <QHash>
#include <QPainter>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace {
// Wide enough for any line, small enough for the layout's fixed-point maths.
constexpr double unlimited = 1e6;
// Tolerance so that a height of exactly n lines holds n lines.
constexpr double fitTolerance = 0.01;
// Drawn texts whose layouts are kept, and the longest text kept.
constexpr qsizetype cachedLayoutLimit = 512;
constexpr qsizetype cachedTextLimit = 1024;
// visiblePart(): the first guess of its length, and the characters kept
// after the last shown line so that the line breaks do not change.
constexpr qsizetype visiblePartGuess = 256;
constexpr qsizetype lineBreakLookahead = 32;

struct LaidOutText {
    std::unique_ptr<QTextLayout> layout;
    double width = 0;
    double height = 0;
};

// Lays text out into lines of at most maxWidth, as many as fit in
// maxHeight (at least one), for drawing on device.
LaidOutText layOut(const QString& text, const Font& font, double maxWidth, double maxHeight,
                   const QPaintDevice* device)
{
    LaidOutText result;
    if (text.isEmpty())
        return result;
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    result.layout = std::make_unique<QTextLayout>(prepared, font.qFont(device), const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    result.layout->setTextOption(option);

    const double lineHeight = font.lineHeight();
    result.layout->beginLayout();
    int lineCount = 0;
    while (true) {
        if (lineCount > 0 && (lineCount + 1) * lineHeight > maxHeight + fitTolerance)
            break;
        QTextLine line = result.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0, lineCount * lineHeight));
        result.width = std::max(result.width, line.naturalTextWidth());
        ++lineCount;
    }
    result.layout->endLayout();
    result.height = lineCount * lineHeight;
    return result;
}

// What a layout depends on: the text, the font, the space and the device's
// resolution (the font is sized for it).
struct LayoutKey {
    QString text;
    QString font;
    double size;
    double maxWidth;
    double maxHeight;
    int dpiX;
    int dpiY;
    bool operator==(const LayoutKey& other) const
    {
        return std::tie(text, font, size, maxWidth, maxHeight, dpiX, dpiY)
            == std::tie(other.text, other.font, other.size, other.maxWidth, other.maxHeight, other.dpiX, other.dpiY);
    }
};

size_t qHash(const LayoutKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.size, key.maxWidth, key.maxHeight, key.dpiX, key.dpiY);
}

// A drawn text is laid out (measured and shaped) once and drawn from that
// layout on later paints: labels and button titles repaint often and rarely
// change. The cache is emptied when full; long texts are not kept.
LaidOutText& cachedLayout(const QString& text, const Font& font, double maxWidth, double maxHeight,
                          const QPaintDevice* device)
{
    static QHash<LayoutKey, std::shared_ptr<LaidOutText>> layouts;
    static LaidOutText uncached;
    if (text.size() > cachedTextLimit) {
        uncached = layOut(text, font, maxWidth, maxHeight, device);
        return uncached;
    }
    LayoutKey key{text, font.fontName(), font.pointSize(), maxWidth, maxHeight, device->logicalDpiX(),
                  device->logicalDpiY()};
    if (const auto known = layouts.constFind(key); known != layouts.constEnd())
        return **known;
    if (layouts.size() >= cachedLayoutLimit)
        layouts.clear();
    auto laidOut = std::make_shared<LaidOutText>(layOut(text, font, maxWidth, maxHeight, device));
    return *layouts.insert(std::move(key), std::move(laidOut)).value();
}

QSizeF roundedUp(double width, double height)
{
    return {std::ceil(width - fitTolerance), std::ceil(height - fitTolerance)};
}

QString singleLine(const QString& text)
{
    QString line = text;
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QSizeF drawLaidOut(QPainter& painter, LaidOutText& text, const QRectF& rect, Qt::Alignment alignment)
{
    if (!text.layout)
        return {};
    const double factor = alignment & Qt::AlignHCenter ? 0.5 : alignment & Qt::AlignRight ? 1.0 : 0.0;
    for (int i = 0; i < text.layout->lineCount(); ++i) {
        QTextLine line = text.layout->lineAt(i);
        line.setPosition(QPointF((rect.width() - line.naturalTextWidth()) * factor, line.position().y()));
    }
    painter.save();
    QPen pen = painter.pen();
    pen.setColor(painter.brush().style() == Qt::NoBrush ? painter.pen().color() : painter.brush().color());
    painter.setPen(pen);
    text.layout->draw(&painter, rect.topLeft());
    painter.restore();
    return roundedUp(text.width, text.height);
}
}

QSizeF StringDrawing::sizeWithFont(const QString& text, const Font& font)
{
    const LaidOutText laidOut = layOut(singleLine(text), font, unlimited, unlimited, Font::measuringDevice());
    return roundedUp(laidOut.width, laidOut.height);
}

QSizeF StringDrawing::sizeWithFont(const QString& text, const Font& font, const QSizeF& constrainedSize)
{
    const LaidOutText laidOut
        = layOut(text, font, constrainedSize.width(), constrainedSize.height(), Font::measuringDevice());
    return roundedUp(std::min(laidOut.width, constrainedSize.width()), laidOut.height);
}

QString StringDrawing::visiblePart(const QString& text, const Font& font, const QSizeF& constrainedSize)
{
    // Lays out ever longer starts of the text until the shown lines end well
    // before the start's end.
    for (qsizetype length = visiblePartGuess; length < text.size(); length *= 2) {
        if (text.at(length - 1).isHighSurrogate())
            ++length;
        const QString part = text.left(length);
        const LaidOutText laidOut = layOut(part, font, constrainedSize.width(), constrainedSize.height(),
                                           Font::measuringDevice());
        const QTextLine last = laidOut.layout->lineAt(laidOut.layout->lineCount() - 1);
        if (last.textStart() + last.textLength() + lineBreakLookahead <= length)
            return part;
    }
    return text;
}

QSizeF StringDrawing::drawAtPoint(QPainter& painter, const QString& text, const QPointF& point, const Font& font)
{
    LaidOutText& laidOut = cachedLayout(singleLine(text), font, unlimited, unlimited, painter.device());
    return drawLaidOut(painter, laidOut, QRectF(point, QSizeF(laidOut.width, laidOut.height)), Qt::AlignLeft);
}

QSizeF StringDrawing::drawInRect(QPainter& painter, const QString& text, const QRectF& rect, const Font& font,
                                 Qt::Alignment alignment)
{
    LaidOutText& laidOut = cachedLayout(text, font, rect.width(), rect.height(), painter.device());
    return drawLaidOut(painter, laidOut, rect, alignment);
}
