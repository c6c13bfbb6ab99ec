#pragma once

#include <QColor>

class QPainter;

// A colour as red, green, blue and alpha components from 0 to 1. Values out
// of range are clamped. The default colour is clear (all zero).
class Color {
public:
    constexpr Color() = default;

    static Color colorWithRed(double red, double green, double blue, double alpha);
    static Color colorWithWhite(double white, double alpha);
    static Color clearColor() { return {}; }
    static Color blackColor() { return colorWithWhite(0, 1); }
    static Color whiteColor() { return colorWithWhite(1, 1); }
    static Color darkGrayColor() { return colorWithWhite(1.0 / 3.0, 1); }
    static Color fromQColor(const QColor& color);

    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }
    double alpha() const { return m_alpha; }
    bool isClear() const { return m_alpha <= 0; }

    Color colorWithAlphaComponent(double alpha) const;
    QColor qColor() const;

    // Make this the painter's colour for filling and text (brush), for
    // stroking (pen), or both, keeping the pen's width and style.
    void setFill(QPainter& painter) const;
    void setStroke(QPainter& painter) const;
    void set(QPainter& painter) const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 0;
};
