/*
 * Renders the flex ad views to images and checks chosen pixels, text extents and font sizes. The
 * gradient rows follow the initial alpha over white down to the base colour at the end point; the
 * image rows check that a bevel is drawn only when asked, with dark and light sides and a movable
 * corner meeting point. The label tests measure the dark ink and the chosen font to show that
 * markup stays plain text, that one-line text shrinks down to its minimum size, and how font names
 * and sizes are resolved. The last test gives every view non-finite and huge sizes and checks that
 * drawing still produces an image of the container's size.
 */
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "service/QtPrinters.h"
#include "support/ManualClockFixture.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/flex/TavoGradientView.h"
#include "tavo/flex/TavoImageView.h"
#include "tavo/flex/TavoLabelView.h"
#include "tavo/flex/TavoPagingScrollView.h"
#include "tavo/flex/TavoPlainView.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <limits>

using namespace testing;

namespace {

// Stands for an unusable number coming straight from markup.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Compares each of the four channels within the given tolerance, since blending and antialiasing
// move pixel values slightly; on a mismatch the actual channels are printed.
MATCHER_P2(IsColour, expected, tolerance, "")
{
    // Converting arg to QColor lets the matcher take the colour returned by pixelColor directly.
    const QColor c = arg;
    *result_listener << "is (" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance
        && std::abs(c.blue() - expected.blue()) <= tolerance && std::abs(c.alpha() - expected.alpha()) <= tolerance;
}

// A plain image of one colour, 10 by 10 unless told otherwise, used wherever only the colour
// matters.
Image solid(QColor colour, int width = 10, int height = 10)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return Image(image);
}

// All tests in this file share the manual clock fixture and add nothing to it.
class TavoFlexAdElementDrawingTest : public ManualClockTest { };

TEST_F(TavoFlexAdElementDrawingTest, AGradientTurnsFromTheInitialAlphaOverWhiteIntoTheBaseColourAtTheEndPoint)
{
    const Color blue = Color::colorWithRed(0, 0, 1, 1);
    struct Row {
        const char* name;
        float initialAlpha;
        float endPointY;
        QColor top;
        QColor bottom;
    };
    // For a 100-point-tall view: initial alpha 0.5 puts half blue over white at the top, about
    // (128, 128, 255), while alpha 0 is plain white; NaN for both values falls back to the plain
    // colour, the same as alpha 1.
    const Row rows[] = {
        {"initial alpha 1: the plain colour", 1, 0.4375f, QColor(0, 0, 255), QColor(0, 0, 255)},
        {"half over white, ending half way", 0.5f, 0.5f, QColor(128, 128, 255), QColor(0, 0, 255)},
        {"no alpha at all", 0, 0.5f, QColor(255, 255, 255), QColor(0, 0, 255)},
        {"not numbers", nan, nan, QColor(0, 0, 255), QColor(0, 0, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TavoGradientView gradient(QRectF(0, 0, 40, 100), blue, row.initialAlpha, row.endPointY);
        const QImage image = gradient.renderToImage();
        // The top row gets a wider tolerance of 8 because the colour already starts to change
        // there.
        EXPECT_THAT(image.pixelColor(20, 0), IsColour(row.top, 8));
        // Row 60 lies below every end point in the table (0.4375 or 0.5 of 100 points), where only
        // the base colour remains.
        EXPECT_THAT(image.pixelColor(20, 60), IsColour(row.bottom, 2)) << "past the end point";
        EXPECT_THAT(image.pixelColor(0, 99), IsColour(row.bottom, 2));
    }
    // A gradient keeps no interaction history.
    EXPECT_EQ(TavoGradientView(QRectF(), blue, 0, 0).userInteractionHistory(), std::nullopt);
}

TEST_F(TavoFlexAdElementDrawingTest, AnUnbevelledImageFillsItsBounds)
{
    TavoImageView view(QRectF(0, 0, 60, 40));
    view.setImage(solid(Qt::red));
    // Setting a bevel width while not bevelled must leave the image covering all four corners.
    view.setBevelWidth(4); // ignored while not bevelled
    const QImage image = view.renderToImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39), QPoint(30, 20)})
        EXPECT_THAT(image.pixelColor(corner), IsColour(QColor(Qt::red), 0)) << corner.x() << "," << corner.y();
}

TEST_F(TavoFlexAdElementDrawingTest, TheBevelIsDarkAtTheLeftAndTopLightAtTheRightAndBottomMeetingWhereAsked)
{
    // A 60-point square with a 4-point bevel of radius 10: the stroke's
    // corner arcs have their centres at (48, 12) and (12, 48).
    const QPoint topRightCorner(55, 5);
    // Both sample points sit in the corners where the dark and light strokes meet; meeting point 0
    // gives the top right to the light colour and 1 gives it to the dark one, the bottom left
    // taking the other.
    const QPoint bottomLeftCorner(5, 55);
    struct Row {
        float meetingPoint;
        QColor topRight;
        QColor bottomLeft;
    };
    for (const Row row : {Row{0, Qt::white, Qt::black}, Row{1, Qt::black, Qt::white}}) {
        SCOPED_TRACE(row.meetingPoint);
        TavoImageView view(QRectF(0, 0, 60, 60));
        view.setImage(solid(Qt::green));
        view.setBeveled(true);
        view.setBevelWidth(4);
        view.setBevelRadius(10);
        view.setBevelCornerMeetingPoint(row.meetingPoint);
        view.setBevelDarkColor(Color::blackColor());
        view.setBevelLightColor(Color::whiteColor());
        const QImage image = view.renderToImage();
        // A wide tolerance of 40, because pixels on the corner arcs are antialiased blends of
        // stroke and image.
        EXPECT_THAT(image.pixelColor(topRightCorner), IsColour(row.topRight, 40));
        EXPECT_THAT(image.pixelColor(bottomLeftCorner), IsColour(row.bottomLeft, 40));
        // These points lie inside the 4-point stroke away from the corners, so they must match
        // exactly.
        EXPECT_THAT(image.pixelColor(2, 30), IsColour(QColor(Qt::black), 0)) << "left side";
        EXPECT_THAT(image.pixelColor(30, 1), IsColour(QColor(Qt::black), 0)) << "top side";
        EXPECT_THAT(image.pixelColor(58, 30), IsColour(QColor(Qt::white), 0)) << "right side";
        EXPECT_THAT(image.pixelColor(30, 58), IsColour(QColor(Qt::white), 0)) << "bottom side";
        EXPECT_THAT(image.pixelColor(30, 30), IsColour(QColor(Qt::green), 0)) << "the image inside";
    }
}

// The leftmost and rightmost columns with dark ink, or (-1, -1).
std::pair<int, int> inkColumns(const QImage& image)
{
    // Scans column by column; the first dark pixel in a column ends that column's search, left
    // keeps the first such column and right is moved to the last.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Counts a pixel as ink when it is mostly opaque and dark, so the transparent
            // background and light antialiasing do not count.
            if (image.pixelColor(x, y).alpha() > 128 && image.pixelColor(x, y).lightness() < 128) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

TEST_F(TavoFlexAdElementDrawingTest, ALabelShowsMarkupAsPlainText)
{
    const QString markup = QStringLiteral("<b>W</b>");
    TavoLabelView label(QRectF(0, 0, 200, 30));
    label.setText(markup);
    // Structured binding of the left and right ink columns of the rendered label.
    const auto [left, right] = inkColumns(label.renderToImage());
    const Font font = label.font();
    // "<b>W</b>" is eight characters; if the tags were interpreted only one W would show, so the
    // ink must be wider than three W widths.
    EXPECT_GT(right - left, 3 * StringDrawing::sizeWithFont(QStringLiteral("W"), font).width()) << "every character of the tags shows";
}

TEST_F(TavoFlexAdElementDrawingTest, AOneLineLabelShrinksItsFontToFitTheWidthDownToTheMinimum)
{
    struct Row {
        const char* text;
        bool adjusts;
        int lines;
        double minimum;
        bool shrinks;
        bool atMinimum;
    };
    // Short text keeps 17 points; longer one-line text shrinks until it fits 120 points; very long
    // text stops at the minimum; no adjusting or two lines keep the size; a minimum of 0 still
    // stops at one point.
    const Row rows[] = {
        {"Boing", true, 1, 8, false, false},
        {"Boing Pro Deluxe Edition", true, 1, 8, true, false},
        {"Boing Pro Deluxe Edition Now With Twice The Sounds", true, 1, 12, true, true},
        {"Boing Pro Deluxe Edition", false, 1, 8, false, false},
        {"Boing Pro Deluxe Edition", true, 2, 8, false, false},
        {"no minimum: one point at least", true, 1, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TavoLabelView label(QRectF(0, 0, 120, 30));
        label.setFont(Font::systemFontOfSize(17));
        // The last row's text is only its name; the label is given 400 W characters instead, far
        // too wide to fit at any size.
        const bool hugeText = std::string(row.text) == "no minimum: one point at least";
        label.setText(hugeText ? QString(400, QLatin1Char('W')) : QString::fromUtf8(row.text));
        label.setAdjustsFontSizeToFitWidth(row.adjusts);
        label.setNumberOfLines(row.lines);
        label.setMinimumFontSize(row.minimum);
        const Font drawn = label.fontForDrawing();
        EXPECT_EQ(drawn.pointSize() < 17, row.shrinks);
        EXPECT_GE(drawn.pointSize(), std::max(row.minimum, 1.0)) << "never below one point";
        // When the font shrank without reaching the minimum, the text must actually fit the
        // 120-point width.
        if (row.shrinks && !row.atMinimum) {
            EXPECT_LE(StringDrawing::sizeWithFont(label.text(), drawn).width(), 120);
        }
        if (row.atMinimum) {
            EXPECT_EQ(drawn.pointSize(), std::max(row.minimum, 1.0));
        }
    }
}

TEST_F(TavoFlexAdElementDrawingTest, ALabelFontIsTheNamedOneOrTheSystemFontOfTheSameSize)
{
    struct Row {
        std::optional<QString> name;
        double size;
        QString fontName;
        double pointSize;
    };
    const QString system = Font::systemFontOfSize(12).fontName();
    // An unknown name falls back to the system font at the asked size, as does no name; a NaN size
    // gives the system font size, and a huge size is cut to Font::maximumSize while keeping the
    // named font.
    const Row rows[] = {
        {QStringLiteral("Helvetica-Bold"), 12, QStringLiteral("Helvetica-Bold"), 12},
        {QStringLiteral("NoSuchFont-Regular"), 12, system, 12},
        {std::nullopt, 9, system, 9},
        {QStringLiteral("Helvetica"), std::nan(""), QStringLiteral("Helvetica"), Font::systemFontSize()},
        {QStringLiteral("Helvetica"), 1e12, QStringLiteral("Helvetica"), Font::maximumSize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.value_or("no name").toStdString());
        const Font font = TavoLabelView::fontNamed(row.name, row.size);
        EXPECT_EQ(font.fontName(), row.fontName);
        EXPECT_EQ(font.pointSize(), row.pointSize);
    }
}

// Values straight from a hostile markup: every element is made, drawn and
// touched without a crash, and nothing grows without bound.
TEST_F(TavoFlexAdElementDrawingTest, HostileSizesAndFramesAreClampedBeforeDrawing)
{
    constexpr double huge = 1e30;
    const double notANumber = std::nan("");
    // NaN frames, a huge negative origin, negative sizes and a very large size.
    const QRectF frames[] = {QRectF(notANumber, notANumber, notANumber, notANumber), QRectF(-huge, -huge, huge, huge),
                             QRectF(0, 0, -50, -50), QRectF(10, 10, 1e9, 1e9)};
    for (const QRectF& frame : frames) {
        SCOPED_TRACE(QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).toStdString());
        // A fresh 320 by 44 container for each frame, holding one of every element kind.
        TavoFlexAdContainerView container(QRectF(0, 0, 320, 44));
        auto label = std::make_unique<TavoLabelView>(frame);
        label->setText(QStringLiteral("Boing"));
        // A huge font size with a NaN minimum, while adjusting to the width is on.
        label->setFont(Font::systemFontOfSize(huge));
        label->setMinimumFontSize(notANumber);
        label->setAdjustsFontSizeToFitWidth(true);
        container.addSubview(std::move(label));
        auto image = std::make_unique<TavoImageView>(frame);
        image->setImage(solid(Qt::red));
        image->setBeveled(true);
        image->setBevelWidth(float(huge));
        image->setBevelRadius(-float(huge));
        image->setBevelCornerMeetingPoint(nan);
        container.addSubview(std::move(image));
        // A gradient with huge and negated-huge values for its initial alpha and end point.
        container.addSubview(std::make_unique<TavoGradientView>(frame, Color::whiteColor(), float(huge), -float(huge)));
        container.addSubview(std::make_unique<TavoPlainView>(frame));
        // 4000000000 fits in an unsigned int but not in an int; the page control and content size
        // must be cut to their limits before use.
        auto pages = std::make_unique<TavoPagingScrollView>(frame, 4000000000u);
        pages->setNumberOfPages(4000000000u, &container);
        pages->addContentSubview(std::make_unique<TavoPlainView>(frame), 4000000000u);
        EXPECT_LE(pages->pageControl()->numberOfPages(), int(TavoPagingScrollView::maximumNumberOfPages));
        EXPECT_LE(pages->scrollView()->contentSize().width(), ScrollView::maximumContentExtent);
        container.addSubview(std::move(pages));
        const QImage drawn = container.renderToImage();
        // Drawing still yields exactly the container's size, whatever the subviews' frames.
        EXPECT_EQ(drawn.size(), QSize(320, 44));
    }
    // The system font is also cut to the maximum size.
    EXPECT_EQ(Font::systemFontOfSize(huge).pointSize(), Font::maximumSize);
}

} // namespace
