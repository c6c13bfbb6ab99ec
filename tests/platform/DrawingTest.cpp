/*
 * Tests the graphics layer: font lookup by name and font metrics, measuring and drawing strings,
 * gradients, paths, view rendering, and image decoding with its limits. The drawing tests render a
 * SketchView, whose drawRect runs a given function, to an image, then read pixels back and compare
 * colours within a tolerance through IsColorNear. The image tests build files byte by byte, as PNG
 * chunks with their checksums or as GIF and JPEG bytes edited in place. They then check which
 * Image::Error imageWithData reports for each.
 */
#include "platform/core/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/view/View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGraphicsEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <functional>
#include <numbers>

using namespace testing;

namespace {
// A view whose drawRect runs the given function.
class SketchView : public View {
public:
    SketchView(const QRectF& frame, std::function<void(QPainter&, const QRectF&)> sketch)
        : View(frame), m_sketch(std::move(sketch))
    {
    }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override { m_sketch(painter, rect); }

private:
    std::function<void(QPainter&, const QRectF&)> m_sketch;
};

// The view lives only for this call, so only the rendered image is kept.
QImage render(double width, double height, std::function<void(QPainter&, const QRectF&)> sketch)
{
    SketchView view(QRectF(0, 0, width, height), std::move(sketch));
    return view.renderToImage();
}

// Checks each of the four channels against the tolerance separately, and prints the actual colour
// as hex ARGB when the match fails.
MATCHER_P2(IsColorNear, expected, tolerance, "")
{
    const QColor actual = arg;
    *result_listener << "is " << actual.name(QColor::HexArgb).toStdString();
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}
}

TEST(Font, PostScriptNamesMapToInstalledFamiliesOrToNothing)
{
    struct Case {
        const char* name;
        bool available;
        const char* resolvedFamily;
        bool bold;
        bool italic;
    };
    // Bold and oblique suffixes after a known family set weight and italic. An unknown family, an
    // unknown suffix, an empty name, or a suffix with no family gives no font.
    const Case cases[] = {
        {"Helvetica", true, "Nimbus Sans", false, false},
        {"Helvetica-Bold", true, "Nimbus Sans", true, false},
        {"Helvetica-Oblique", true, "Nimbus Sans", false, true},
        {"Helvetica-BoldOblique", true, "Nimbus Sans", true, true},
        {"Courier", true, "Nimbus Mono PS", false, false},
        {"DejaVuSans-Bold", true, "DejaVu Sans", true, false},
        {"NoSuchFace", false, "", false, false},
        {"NoSuchFace-Bold", false, "", false, false},
        {"Helvetica-Sparkly", false, "", false, false},
        {"", false, "", false, false},
        {"-Bold", false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Font> font = Font::fontWithName(QString::fromUtf8(c.name), 13);
        ASSERT_EQ(font.has_value(), c.available);
        if (!font)
            continue;
        EXPECT_EQ(font->resolvedFamily().toStdString(), c.resolvedFamily);
        // fontName returns the requested name unchanged, while resolvedFamily gives the installed
        // family that the name maps to.
        EXPECT_EQ(font->fontName().toStdString(), c.name);
        EXPECT_EQ(font->pointSize(), 13);
        const QFont qFont = font->qFont();
        // Only exactly the bold weight counts as bold here; any other heavier weight would compare
        // as not bold.
        EXPECT_EQ(qFont.weight() == QFont::Bold, c.bold);
        EXPECT_EQ(qFont.italic(), c.italic);
    }
    EXPECT_EQ(Font::systemFontOfSize(Font::systemFontSize()).fontName(), "Helvetica");
    EXPECT_EQ(Font::boldSystemFontOfSize(12).resolvedFamily(), "Nimbus Sans");
}

TEST(Font, OnePointIsOneUnitOnEveryDevice)
{
    // The optional is dereferenced without a check, since the previous test requires this name to
    // resolve.
    const Font font = *Font::fontWithName("Helvetica", 20);
    EXPECT_GT(font.lineHeight(), 20);
    EXPECT_LT(font.lineHeight(), 30);
    // 12000 dots per metre is about 305 dpi. A font made for that device must still give the plain
    // line height, so points are not scaled by resolution.
    QImage highDpi(10, 10, QImage::Format_ARGB32);
    highDpi.setDotsPerMeterX(12000);
    highDpi.setDotsPerMeterY(12000);
    EXPECT_NEAR(QFontMetricsF(font.qFont(&highDpi), &highDpi).height(), font.lineHeight(), 0.01);
}

TEST(StringDrawing, MeasuresOneLineAndWrapsByWordsWithinAConstraint)
{
    const Font font = *Font::fontWithName("Helvetica-Bold", 13);
    // A single-line height is the font's line height rounded up to a whole point.
    const double line = std::ceil(font.lineHeight());
    const QSizeF word = StringDrawing::sizeWithFont("Boing", font);
    const QSizeF sentence = StringDrawing::sizeWithFont("Boing boing boing boing", font);
    EXPECT_EQ(word.height(), line);
    EXPECT_EQ(sentence.height(), line);
    // Four words plus three spaces must be wider than four single words.
    EXPECT_GT(sentence.width(), 4 * word.width());
    EXPECT_EQ(word.width(), std::ceil(word.width())) << "sizes are whole points";
    EXPECT_EQ(StringDrawing::sizeWithFont("", font), QSizeF(0, 0));

    // Two words per line at most, three lines, no line wider than allowed.
    const double width = 2.5 * word.width();
    const QSizeF wrapped = StringDrawing::sizeWithFont("Boing boing boing boing boing", font, QSizeF(width, 1000));
    // The wrapped height is three line heights summed and then rounded up, not three rounded-up
    // lines.
    EXPECT_EQ(wrapped.height(), std::ceil(3 * font.lineHeight()));
    EXPECT_LE(wrapped.width(), width);
    // Only whole lines that fit count, but there is always one.
    EXPECT_EQ(StringDrawing::sizeWithFont("Boing boing boing boing boing", font, QSizeF(width, 2.5 * font.lineHeight())).height(),
              std::ceil(2 * font.lineHeight()));
    EXPECT_EQ(StringDrawing::sizeWithFont("Boing boing", font, QSizeF(width, 1)).height(), line);
    // A word longer than the line breaks where it must.
    const QSizeF longWord = StringDrawing::sizeWithFont("Boooooooooooooooooooing", font, QSizeF(word.width(), 1000));
    EXPECT_LE(longWord.width(), word.width());
    EXPECT_GT(longWord.height(), line);
}

TEST(StringDrawing, DrawsTextInTheFillColourInsideItsRect)
{
    const Font font = *Font::fontWithName("Helvetica-Bold", 20);
    // The text rect starts at x = 60 in a 120-point-wide image, so any coloured pixel left of 60
    // was drawn outside the rect.
    const QImage image = render(120, 40, [&](QPainter& painter, const QRectF&) {
        Color::colorWithRed(1, 0, 0, 1).setFill(painter);
        Color::colorWithRed(0, 0, 1, 1).setStroke(painter); // text ignores the stroke colour
        StringDrawing::drawInRect(painter, "HHH", QRectF(60, 5, 60, 30), font);
    });
    int red = 0;
    int elsewhere = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            if (x < 60)
                ++elsewhere;
            // No drawn pixel may carry green or blue, so the blue stroke colour never shows in the
            // text.
            EXPECT_EQ(pixel.green(), 0);
            EXPECT_EQ(pixel.blue(), 0);
            if (pixel.alpha() == 255 && pixel.red() == 255)
                ++red;
        }
    }
    EXPECT_GT(red, 50) << "solid red stems of the H's";
    EXPECT_EQ(elsewhere, 0) << "nothing left of the rect";
}

TEST(StringDrawing, TheVisiblePartOfALongTextShowsWhatTheWholeTextShows)
{
    const Font font = *Font::fontWithName("Helvetica-Bold", 13);
    const QSizeF area(230, 44); // two lines
    // Appends whole pieces until the length is reached or passed, so the text always ends at a
    // piece boundary.
    const auto repeated = [](const QString& piece, qsizetype length) {
        QString text;
        while (text.size() < length)
            text += piece;
        return text;
    };
    struct Row {
        int line;
        QString text;
        qsizetype atMost; // characters of the visible part
    };
    // The long rows go far beyond what two lines can hold, and each visible part must stay within
    // 2000 characters. The last row allows 20008 characters, which is the whole text: 5 letters,
    // 20000 spaces and 3 letters.
    const Row rows[] = {
        {__LINE__, "Boing Pro", 9}, // all of it
        {__LINE__, repeated("Boing Pro ", 20000), 2000},
        {__LINE__, QString(20000, QLatin1Char('W')), 2000},                                // broken anywhere
        {__LINE__, repeated("Boing\n", 20000), 2000},
        {__LINE__, "a" + repeated(QString::fromUtf8("\xF0\x9F\x94\x8A"), 20000), 2000}, // pairs never split
        // a run of spaces stays at the end of a line: more of it is laid out
        {__LINE__, "Boing" + QString(20000, QLatin1Char(' ')) + "Pro", 20008},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const QString part = StringDrawing::visiblePart(row.text, font, area);
        // The part must be a prefix, must not end on the first half of a surrogate pair, must
        // measure the same within the area, and must draw the same pixels as the whole text.
        EXPECT_TRUE(row.text.startsWith(part));
        EXPECT_LE(part.size(), row.atMost);
        EXPECT_FALSE(part.back().isHighSurrogate());
        EXPECT_EQ(StringDrawing::sizeWithFont(part, font, area), StringDrawing::sizeWithFont(row.text, font, area));
        const auto drawing = [&](const QString& text) {
            return render(area.width(), area.height(), [&](QPainter& painter, const QRectF&) {
                Color::blackColor().setFill(painter);
                StringDrawing::drawInRect(painter, text, QRectF(QPointF(), area), font);
            });
        };
        EXPECT_EQ(drawing(part), drawing(row.text));
    }
}

TEST(Gradient, ExtendsPastItsEndOnlyWhenAsked)
{
    const Color base = Color::colorWithRed(1, 0, 0, 1);
    // The gradient runs from red at half alpha at location 0 to opaque red at location 1.
    const Gradient gloss({base.colorWithAlphaComponent(0.5), base}, {0.0, 1.0});
    auto shine = [&](Gradient::DrawingOptions options) {
        return render(320, 48, [&, options](QPainter& painter, const QRectF& bounds) {
            painter.fillRect(bounds, Qt::white);
            // The ramp runs from y = 0 to 48 x 0.4375 = 21, so row 10 lies about halfway along it
            // and row 30 lies past its end.
            gloss.drawLinear(painter, QPointF(160, 0), QPointF(160, 48 * 0.4375), options);
        });
    };
    const QImage extended = shine(Gradient::DrawsAfterEndLocation);
    EXPECT_THAT(extended.pixelColor(10, 0), IsColorNear(QColor(255, 130, 130), 6)) << "half red over white";
    // The centre of row 10 is at y = 10.5, half of 21, so alpha is 0.75, and green and blue come
    // to about 255 x 0.25 = 64 over white.
    EXPECT_THAT(extended.pixelColor(300, 10), IsColorNear(QColor(255, 65, 65), 10)) << "halfway down the ramp";
    EXPECT_THAT(extended.pixelColor(300, 30), IsColorNear(QColor(255, 0, 0), 1));
    EXPECT_THAT(extended.pixelColor(0, 47), IsColorNear(QColor(255, 0, 0), 1));

    // With no options, the area past the end point is not painted, so the white fill shows through
    // there.
    const QImage plain = shine({});
    EXPECT_THAT(plain.pixelColor(10, 0), IsColorNear(QColor(255, 130, 130), 6));
    EXPECT_THAT(plain.pixelColor(300, 30), IsColorNear(QColor(255, 255, 255), 1)) << "nothing past the end";
}

TEST(Path, ArcsRoundTheCornersOfAClip)
{
    // The same rounded square two ways: arcs about centres and arcs to points.
    Path byArcs;
    // Each arc is a quarter circle about a centre 10 points in from two sides. Angles are in
    // y-down coordinates, so pi to 1.5 pi runs from (0, 10) on the left side to (10, 0) on the
    // top.
    const double r = 10;
    byArcs.addArc(QPointF(r, r), r, std::numbers::pi, 1.5 * std::numbers::pi, false);
    byArcs.addArc(QPointF(40 - r, r), r, 1.5 * std::numbers::pi, 0, false);
    byArcs.addArc(QPointF(40 - r, 40 - r), r, 0, 0.5 * std::numbers::pi, false);
    byArcs.addArc(QPointF(r, 40 - r), r, 0.5 * std::numbers::pi, std::numbers::pi, false);
    byArcs.closePath();

    Path byTangents;
    // The path starts halfway down the left side. Each addArcToPoint then rounds the corner at its
    // first point toward its second point, with the same radius.
    byTangents.moveToPoint(QPointF(0, 20));
    byTangents.addArcToPoint(QPointF(0, 0), QPointF(40, 0), r);
    byTangents.addArcToPoint(QPointF(40, 0), QPointF(40, 40), r);
    byTangents.addArcToPoint(QPointF(40, 40), QPointF(0, 40), r);
    byTangents.addArcToPoint(QPointF(0, 40), QPointF(0, 0), r);
    byTangents.closePath();

    for (const Path* path : {&byArcs, &byTangents}) {
        const QImage image = render(40, 40, [&](QPainter& painter, const QRectF& bounds) {
            painter.save();
            path->clip(painter);
            painter.fillRect(bounds, Qt::blue);
            painter.restore();
        });
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "clipped corner";
        EXPECT_EQ(image.pixelColor(39, 39).alpha(), 0);
        // (1, 1) lies about 12.7 points from the corner centre at (10, 10), beyond the radius of
        // 10, while (5, 5) lies about 7.1 points away and is filled.
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "still outside a radius-10 corner";
        EXPECT_THAT(image.pixelColor(5, 5), IsColorNear(QColor(Qt::blue), 0));
        EXPECT_THAT(image.pixelColor(20, 0), IsColorNear(QColor(Qt::blue), 0));
        EXPECT_THAT(image.pixelColor(20, 20), IsColorNear(QColor(Qt::blue), 0));
    }
    // The arcs must touch the square's sides exactly, so the bounding box spans the full 40
    // points.
    EXPECT_NEAR(byArcs.painterPath().boundingRect().width(), 40, 0.01);
    EXPECT_NEAR(byTangents.painterPath().boundingRect().height(), 40, 0.01);
}

TEST(Path, ArcDirectionFollowsTheClockwiseFlag)
{
    // A quarter from angle 0 to pi/2 the short way passes below the centre
    // (y down); the long way round passes above it.
    Path shortWay;
    shortWay.addArc(QPointF(0, 0), 10, 0, std::numbers::pi / 2, false);
    Path longWay;
    longWay.addArc(QPointF(0, 0), 10, 0, std::numbers::pi / 2, true);
    EXPECT_GT(shortWay.painterPath().boundingRect().top(), -0.01);
    EXPECT_NEAR(longWay.painterPath().boundingRect().top(), -10, 0.01);
    // Both arcs end at angle pi/2, the point (0, 10), so only the way between the ends differs.
    EXPECT_NEAR(shortWay.currentPoint().y(), 10, 1e-6);
    EXPECT_NEAR(longWay.currentPoint().y(), 10, 1e-6);
}

TEST(ViewRendering, RendersTheTreeWithAlphaHiddenAndClipping)
{
    View root(QRectF(0, 0, 30, 10));
    root.setBackgroundColor(Color::whiteColor());
    View* faded = root.addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10)));
    faded->setBackgroundColor(Color::blackColor());
    faded->setAlpha(0.5);
    View* hidden = root.addSubview(std::make_unique<View>(QRectF(10, 0, 10, 10)));
    hidden->setBackgroundColor(Color::blackColor());
    hidden->setHidden(true);
    View* clipper = root.addSubview(std::make_unique<View>(QRectF(20, 0, 5, 10)));
    clipper->setClipsToBounds(true);
    View* wide = clipper->addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10)));
    wide->setBackgroundColor(Color::colorWithRed(0, 1, 0, 1));

    // At scale 2 the 30 x 10 root gives a 60 x 20 image. So x = 5, 25, 45 and 55 probe the faded
    // view, the hidden view, the clipped child, and the part of the child cut off past the 5-point
    // parent.
    const QImage image = root.renderToImage(2.0);
    ASSERT_EQ(image.size(), QSize(60, 20));
    // Black at alpha 0.5 over white gives a grey of about 128.
    EXPECT_THAT(image.pixelColor(5, 5), IsColorNear(QColor(128, 128, 128), 2));
    EXPECT_THAT(image.pixelColor(25, 5), IsColorNear(QColor(Qt::white), 0));
    EXPECT_THAT(image.pixelColor(45, 5), IsColorNear(QColor(Qt::green), 0));
    EXPECT_THAT(image.pixelColor(55, 5), IsColorNear(QColor(Qt::white), 0)) << "clipped to the 5-point parent";
}

TEST(ViewRendering, ShowsEffectsAndEmbeddedWidgetsAndPutsTheViewBack)
{
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    View container(QRectF(0, 0, 100, 100));
    scene.addItem(&container);
    View* view = container.addSubview(std::make_unique<View>(QRectF(50, 50, 30, 10)));
    view->setBackgroundColor(Color::whiteColor());
    view->setAlpha(0.5); // its own alpha is left out of its image
    View* dimmed = view->addSubview(std::make_unique<View>(QRectF(0, 0, 10, 10)));
    dimmed->setBackgroundColor(Color::blackColor());
    // The view takes ownership of the effect, as QGraphicsItem does with an effect it is given.
    dimmed->setGraphicsEffect(new QGraphicsOpacityEffect);
    static_cast<QGraphicsOpacityEffect*>(dimmed->graphicsEffect())->setOpacity(0.5);
    auto* widget = new QWidget;
    widget->setStyleSheet("background: #ff0000");
    // The proxy is a child item of the view, and it places the red widget at x = 20 to 30 in the
    // view's coordinates.
    auto* proxy = new QGraphicsProxyWidget(view);
    proxy->setWidget(widget);
    proxy->setGeometry(QRectF(20, 0, 10, 10));
    // Same z as the view and added after it: stacked in front by insertion.
    auto* sibling = new QGraphicsRectItem(0, 0, 5, 5, &container);
    // The child list is recorded before rendering, so the test can check afterwards that the view
    // went back to the same place in its siblings' stacking order.
    const QList<QGraphicsItem*> stacking = container.childItems();

    const QImage image = view->renderToImage();
    ASSERT_EQ(image.size(), QSize(30, 10));
    // The effect halves the black square over the white view. The view's own 0.5 alpha is not
    // applied, or the white at x = 15 would not stay pure.
    EXPECT_THAT(image.pixelColor(5, 5), IsColorNear(QColor(128, 128, 128), 3)) << "the opacity effect applies";
    EXPECT_THAT(image.pixelColor(15, 5), IsColorNear(QColor(Qt::white), 0));
    EXPECT_THAT(image.pixelColor(25, 5), IsColorNear(QColor(Qt::red), 0)) << "the embedded widget shows";

    EXPECT_EQ(view->scene(), &scene);
    EXPECT_EQ(view->parentItem(), &container);
    EXPECT_EQ(container.childItems(), stacking);
    EXPECT_EQ(view->sceneBoundingRect(), QRectF(50, 50, 30, 10));
    EXPECT_DOUBLE_EQ(view->opacity(), 0.5);
    delete sibling;
    scene.removeItem(&container);
}

namespace {
// Computes CRC-32 bit by bit, as PNG chunks carry it. 0u - (crc & 1u) is all ones when the low bit
// is set and zero otherwise, so the constant is XORed in only after a 1 is shifted out.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length field counts only the data, while the checksum covers the type and the data. An empty
// chunk is therefore 4 + 4 + 4 = 12 bytes.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type) + data;
    QByteArray out;
    auto appendBigEndian = [&](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    };
    appendBigEndian(quint32(data.size()));
    out += body;
    appendBigEndian(crc32(body));
    return out;
}

// A PNG of 57 bytes that declares width x height pixels and holds none.
QByteArray declaredPng(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    // 8 signature bytes, plus a 25-byte header chunk (12 bytes of framing and 13 of data), plus
    // two empty 12-byte chunks make 8 + 25 + 12 + 12 = 57.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", {}) + chunk("IEND", {});
}

// The 57-byte PNG of a 1 x 1 image whose text chunk declares 2^31 - 1 bytes
// and holds four.
QByteArray pngWithHugeTextChunk()
{
    const QByteArray oneByOne = declaredPng(1, 1);
    // The first 8 + 25 = 33 bytes are the signature and header chunk. Next come 12 raw bytes with
    // no checksum (length field, type and four data bytes), then a 12-byte end chunk: 33 + 12 + 12
    // = 57.
    const QByteArray signatureAndHeader = oneByOne.left(8 + 25);
    return signatureAndHeader + QByteArray("\x7f\xff\xff\xfftEXtab\0c", 12) + chunk("IEND", {});
}

// Encodes the image in the named format into memory, so it can be fed back to the decoder.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
}

namespace {
// Data given to the image decoder, and the error it must give (None: an image).
struct ImageCase {
    const char* name;
    QByteArray data;
    Image::Error error;
};

template <std::size_t N>
void expectImageErrors(const ImageCase (&cases)[N])
{
    // The image must be null exactly when an error is expected, so a case cannot report None and
    // still give no image.
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Image::Error error = Image::Error::None;
        const Image image = Image::imageWithData(c.data, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(image.isNull(), c.error != Image::Error::None);
    }
}
} // namespace

TEST(Image, RefusesHugeDeclaredSizesAndUnknownFormatsBeforeDecoding)
{
    ASSERT_EQ(declaredPng(1, 1).size(), 57);
    // A 1x1 GIF: header, screen, two-colour table, image, data, trailer.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    QImage bmpSource(4, 4, QImage::Format_RGB32);
    bmpSource.fill(Qt::red);

    // A width of 2049 is refused even with one row, so the limit applies to each side. 2048 x 2048
    // passes the size check and fails only because it holds no pixels. A valid BMP is refused as
    // UnknownFormat, so being decodable is not enough. A PNG cut to 30 bytes is Malformed, not
    // unknown.
    const ImageCase cases[] = {
        {"gigapixel PNG", declaredPng(100000, 100000), Image::Error::TooLarge},
        {"one row too wide", declaredPng(2049, 1), Image::Error::TooLarge},
        {"limit with no pixels", declaredPng(2048, 2048), Image::Error::Unreadable},
        {"BMP", encoded(bmpSource, "BMP"), Image::Error::UnknownFormat},
        {"text", QByteArray("<html>not an image</html>"), Image::Error::UnknownFormat},
        {"empty", QByteArray(), Image::Error::UnknownFormat},
        {"cut-off PNG", encoded(bmpSource, "PNG").left(30), Image::Error::Malformed},
        // A GIF whose screen is 0 x 0 takes its size from a 30000 x 30000 frame.
        {"GIF with a huge frame", QByteArray::fromHex("47494638396100000000800000000000ffffff2c00000000307530750002024401003b"),
         Image::Error::TooLarge},
        {"GIF", gif, Image::Error::None},
        {"JPEG", encoded(bmpSource, "JPEG"), Image::Error::None},
    };
    expectImageErrors(cases);
}

TEST(Image, RefusesChunksAndSegmentsLongerThanTheData)
{
    ASSERT_EQ(pngWithHugeTextChunk().size(), 57);
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(Qt::blue);
    const QByteArray png = encoded(source, "PNG");
    const QByteArray jpeg = encoded(source, "JPEG");
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    // The JPEG's first segment after the start marker, its length raised by one beyond the file.
    QByteArray jpegOverrun = jpeg;
    // Bytes 4 and 5 hold the big-endian length of the first segment after the two-byte start
    // marker and that segment's own two-byte marker.
    const int segmentLength = (quint8(jpeg[4]) << 8) | quint8(jpeg[5]);
    const int overrunLength = segmentLength + jpeg.size();
    // The new length is the old one plus the whole file size, capped at 0xffff, the largest
    // two-byte value. That still lies beyond the end of a file this small.
    jpegOverrun[4] = char(std::min(overrunLength, 0xffff) >> 8);
    jpegOverrun[5] = char(std::min(overrunLength, 0xffff) & 0xff);
    QByteArray gifOverrun = gif;
    // Overwriting the first match of these two bytes with 0x7f makes the sub-block claim more
    // bytes than the file holds.
    gifOverrun[gif.indexOf(QByteArray::fromHex("0244")) ] = char(0x7f); // the frame's data sub-block

    // Bytes after a PNG's end are accepted, so only chunks the decoder actually reads are checked
    // against the data. Offset 33 is just past the signature and header chunk, so the replace call
    // overwrites the following chunk's length field.
    const ImageCase cases[] = {
        {"PNG text chunk of 2^31 - 1 bytes", pngWithHugeTextChunk(), Image::Error::Malformed},
        {"PNG chunk one byte past the end", png.chopped(1), Image::Error::Malformed},
        {"PNG chunk length beyond 2^31 - 1", declaredPng(1, 1).replace(33, 4, QByteArray("\xff\xff\xff\xff", 4)),
         Image::Error::Malformed},
        {"PNG with bytes after its end", png + QByteArray(100, '\xff'), Image::Error::None},
        {"JPEG segment past the end", jpegOverrun, Image::Error::Malformed},
        {"GIF sub-block past the end", gifOverrun, Image::Error::Malformed},
        // A frame beyond the limit inside a screen within it, refused before decoding.
        {"GIF frame of 3000 x 3000", QByteArray::fromHex("474946383961010001008000000000000000002c00000000b80bb80b0002024401003b"),
         Image::Error::TooLarge},
        {"sound PNG", png, Image::Error::None},
        {"sound JPEG", jpeg, Image::Error::None},
        {"sound GIF", gif, Image::Error::None},
    };
    expectImageErrors(cases);
}

TEST(Image, PngFormKeepsThePixels)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(QColor(10, 200, 30, 255));
    // The last pixel is half transparent, so the round trip must keep alpha as well as colour.
    source.setPixelColor(2, 1, QColor(0, 0, 255, 128));
    const Image image = Image::imageWithData(encoded(source, "PNG"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSizeF(3, 2));

    const Image again = Image::imageWithData(image.pngRepresentation());
    // Decoding pngRepresentation must give back the source pixels exactly once both are in the
    // same format. A null Image gives empty PNG data.
    EXPECT_EQ(again.qImage().convertToFormat(QImage::Format_ARGB32), source);
    EXPECT_TRUE(Image().pngRepresentation().isEmpty());
}

TEST(Image, ABundleImageIsDecodedOnceUntilItsFileChanges)
{
    QTemporaryDir bundle;
    const QString original = Bundle::main().resourcePath();
    // The main bundle's resource path is pointed at a temporary folder and restored at the end,
    // since Bundle::main() outlives the test.
    Bundle::main().setResourcePath(bundle.path());
    const QString path = bundle.filePath(QStringLiteral("Tile.png"));
    auto writeTile = [&](int side, const QColor& colour) {
        QImage tile(side, side, QImage::Format_ARGB32);
        tile.fill(colour);
        // Noise in all but the first pixel makes files of different sizes.
        for (int i = 1; i < side * side; ++i)
            tile.setPixel(i % side, i / side, qRgb(i * 37 % 256, i * 91 % 256, i * 13 % 256));
        ASSERT_TRUE(tile.save(path, "PNG"));
    };
    writeTile(4, Qt::red);

    const Image first = Image::imageNamed(QStringLiteral("Tile"));
    const Image second = Image::imageNamed(QStringLiteral("Tile.png"));
    ASSERT_FALSE(first.isNull());
    // Equal cache keys show that the names with and without the .png extension return the same
    // decoded QImage instead of decoding the file twice.
    EXPECT_EQ(first.qImage().cacheKey(), second.qImage().cacheKey());

    writeTile(24, Qt::blue);
    // After the file is rewritten with a different size and colour, the same name must give the
    // new image.
    const Image replaced = Image::imageNamed(QStringLiteral("Tile"));
    EXPECT_EQ(replaced.size(), QSizeF(24, 24));
    EXPECT_EQ(replaced.qImage().pixelColor(0, 0), QColor(Qt::blue));
    QFile::remove(path);
    // Once the file is removed, the name gives a null image instead of the cached one.
    EXPECT_TRUE(Image::imageNamed(QStringLiteral("Tile")).isNull());
    Bundle::main().setResourcePath(original);
}
