#include "Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
constexpr double pointsPerInch = 72.0;

struct Style {
    QFont::Weight weight;
    bool italic;
};

// The style part of a PostScript name (after the last '-').
std::optional<Style> styleNamed(const QString& style)
{
    static const QHash<QString, Style> styles = {
        {QString(), {QFont::Normal, false}},         {QStringLiteral("Regular"), {QFont::Normal, false}},
        {QStringLiteral("Roman"), {QFont::Normal, false}}, {QStringLiteral("Book"), {QFont::Normal, false}},
        {QStringLiteral("Bold"), {QFont::Bold, false}},   {QStringLiteral("Oblique"), {QFont::Normal, true}},
        {QStringLiteral("Italic"), {QFont::Normal, true}}, {QStringLiteral("BoldOblique"), {QFont::Bold, true}},
        {QStringLiteral("BoldItalic"), {QFont::Bold, true}}, {QStringLiteral("Light"), {QFont::Light, false}},
        {QStringLiteral("LightOblique"), {QFont::Light, true}}, {QStringLiteral("Medium"), {QFont::Medium, false}},
        {QStringLiteral("Thin"), {QFont::Thin, false}},   {QStringLiteral("Black"), {QFont::Black, false}},
    };
    QString key = style;
    key.remove(QRegularExpression(QStringLiteral("(PS)?MT$")));
    const auto found = styles.constFind(key);
    if (found == styles.constEnd())
        return std::nullopt;
    return *found;
}

// "HelveticaNeue" -> "Helvetica Neue", "TimesNewRomanPSMT" -> "Times New Roman".
QString familyFromPostScript(QString family)
{
    family.remove(QRegularExpression(QStringLiteral("(PS)?MT$")));
    static const QRegularExpression wordStart(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
    return family.replace(wordStart, QStringLiteral(" "));
}

QString normalizedFamily(const QString& family)
{
    QString key = family.toLower();
    key.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return key;
}

// The installed family whose name matches family, ignoring case and spaces.
std::optional<QString> installedFamily(const QString& family)
{
    static const QHash<QString, QString> installed = [] {
        QHash<QString, QString> byKey;
        for (const QString& name : QFontDatabase::families())
            byKey.insert(normalizedFamily(name), name);
        return byKey;
    }();
    const auto found = installed.constFind(normalizedFamily(family));
    if (found == installed.constEnd())
        return std::nullopt;
    return *found;
}

QString familyQtDrawsFor(const QString& family, QFont::Weight weight, bool italic)
{
    QFont font(family);
    font.setWeight(weight);
    font.setItalic(italic);
    // Qt adds the foundry when several have the family: "Nimbus Sans [urw]".
    static const QRegularExpression foundry(QStringLiteral(" \\[[^]]*\\]$"));
    return QFontInfo(font).family().remove(foundry);
}

// The family that draws the requested one, or nothing when the request would
// fall through to the desktop's default face: a family is available when it
// is installed, or when fontconfig maps it to a face other than the one it
// gives for a name that exists nowhere.
std::optional<QString> lookUpFamily(const QString& family, QFont::Weight weight, bool italic)
{
    if (auto installed = installedFamily(family))
        return installed;
    const QString drawn = familyQtDrawsFor(family, weight, italic);
    const QString fallback = familyQtDrawsFor(QStringLiteral("Tavo No Such Family"), weight, italic);
    if (drawn.isEmpty() || drawn == fallback)
        return std::nullopt;
    return drawn;
}

std::optional<QString> availableFamily(const QString& family, QFont::Weight weight, bool italic)
{
    // Asking fontconfig is slow and the answers do not change while we run.
    static QHash<QString, std::optional<QString>> answers;
    const QString key = QStringLiteral("%1|%2|%3").arg(family).arg(int(weight)).arg(italic);
    const auto known = answers.constFind(key);
    if (known != answers.constEnd())
        return *known;
    const std::optional<QString> answer = lookUpFamily(family, weight, italic);
    answers.insert(key, answer);
    return answer;
}

const QImage& measuringImage()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(std::lround(pointsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}
}

Font::Font(QString name, QString family, QString drawingFamily, QFont::Weight weight, bool italic, double size)
    : m_name(std::move(name))
    , m_family(std::move(family))
    , m_drawingFamily(std::move(drawingFamily))
    , m_weight(weight)
    , m_italic(italic)
    , m_size(std::isfinite(size) && size > 0 ? std::min(size, maximumSize) : systemFontSize())
{
}

std::optional<Font> Font::fontWithName(const QString& name, double size)
{
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    const QString familyPart = dash < 0 ? name : name.left(dash);
    const QString stylePart = dash < 0 ? QString() : name.mid(dash + 1);
    const std::optional<Style> style = styleNamed(stylePart);
    if (familyPart.isEmpty() || !style)
        return std::nullopt;
    const QString family = familyFromPostScript(familyPart);
    const std::optional<QString> drawingFamily = availableFamily(family, style->weight, style->italic);
    if (!drawingFamily)
        return std::nullopt;
    return Font(name, family, *drawingFamily, style->weight, style->italic, size);
}

Font Font::systemFontOfSize(double size)
{
    if (auto font = fontWithName(QStringLiteral("Helvetica"), size))
        return *font;
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return Font(family, family, family, QFont::Normal, false, size);
}

Font Font::boldSystemFontOfSize(double size)
{
    if (auto font = fontWithName(QStringLiteral("Helvetica-Bold"), size))
        return *font;
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return Font(family + QStringLiteral("-Bold"), family, family, QFont::Bold, false, size);
}

Font Font::fontWithSize(double size) const
{
    return Font(m_name, m_family, m_drawingFamily, m_weight, m_italic, size);
}

QFontMetricsF Font::metrics() const
{
    return QFontMetricsF(qFont(), &measuringImage());
}

double Font::ascender() const
{
    return metrics().ascent();
}

double Font::descender() const
{
    return -metrics().descent();
}

double Font::lineHeight() const
{
    return ascender() - descender();
}

QFont Font::qFont(const QPaintDevice* device) const
{
    const QPaintDevice* target = device ? device : &measuringImage();
    QFont font(m_drawingFamily);
    font.setWeight(m_weight);
    font.setItalic(m_italic);
    // Point sizes scale with the device's resolution; undo that so a size
    // is in the device's own units, as everywhere else on the screen.
    font.setPointSizeF(m_size * pointsPerInch / target->logicalDpiY());
    // Unhinted glyphs keep measurements the same on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QPaintDevice* Font::measuringDevice()
{
    return &measuringImage();
}
