#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <optional>

class QPaintDevice;

// A font by PostScript-style name ("Helvetica", "Helvetica-Bold",
// "Helvetica-Oblique", "HelveticaNeue-BoldItalic") and size in points.
//
// Qt silently substitutes a missing font, so fontWithName() checks that an
// installed family really answers the name: either the family itself or one
// that fontconfig declares as its stand-in (Helvetica is drawn with the
// metric-compatible Nimbus Sans). Anything else gives no font.
//
// Sizes are clamped to 0 < size <= maximumSize (a size that is not a number
// or not above 0 gives the system font size), so that a hostile size never
// reaches Qt's integer pixel sizes.
class Font {
public:
    static constexpr double maximumSize = 1000;
    static std::optional<Font> fontWithName(const QString& name, double size);
    // The system font (Helvetica, or the desktop's sans-serif face when it
    // is missing) and its standard sizes.
    static Font systemFontOfSize(double size);
    static Font boldSystemFontOfSize(double size);
    static double systemFontSize() { return 14; }
    static double labelFontSize() { return 17; }
    static double buttonFontSize() { return 18; }

    QString fontName() const { return m_name; }
    // The family the name asks for, and the installed family that draws it.
    QString familyName() const { return m_family; }
    QString resolvedFamily() const { return m_drawingFamily; }
    double pointSize() const { return m_size; }
    Font fontWithSize(double size) const;

    // Metrics in points: ascender above the baseline, descender below it
    // (negative), and the height of one line.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    // The Qt font sized for device so that one point is one unit of its
    // coordinates (the scene's unit); nullptr gives the measuring size.
    QFont qFont(const QPaintDevice* device = nullptr) const;
    // Metrics in points, for measuring text.
    QFontMetricsF metrics() const;
    // The device that measuring sizes are for (one unit per point).
    static const QPaintDevice* measuringDevice();

private:
    Font(QString name, QString family, QString drawingFamily, QFont::Weight weight, bool italic, double size);

    QString m_name;
    QString m_family;
    QString m_drawingFamily;
    QFont::Weight m_weight;
    bool m_italic;
    double m_size;
};
