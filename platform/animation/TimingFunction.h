#pragma once

// The pacing of an animation: a cubic Bézier from (0, 0) to (1, 1) with two
// control points, mapping the elapsed fraction of a duration to the fraction
// of the change shown. The named curves use the platform's control points.
class TimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    // Linear pacing.
    TimingFunction() = default;

    static TimingFunction functionWithName(Name name);
    // The x coordinates are clamped to [0, 1] so that the curve stays a
    // function of time; y may overshoot. A non-finite coordinate makes the
    // curve linear.
    static TimingFunction functionWithControlPoints(double x1, double y1, double x2, double y2);

    // The output fraction for input fraction x (clamped to [0, 1]; NaN reads
    // as 0). Accurate to about 1e-7, enough for any frame rate.
    double evaluate(double x) const;

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }
    bool isLinear() const { return m_linear; }

    bool operator==(const TimingFunction&) const = default;

private:
    TimingFunction(double x1, double y1, double x2, double y2);

    double sampleX(double t) const;
    double sampleY(double t) const;
    double sampleDerivativeX(double t) const;
    double solveForT(double x) const;

    double m_x1 = 0;
    double m_y1 = 0;
    double m_x2 = 1;
    double m_y2 = 1;
    bool m_linear = true;
};
