/*
 * Evaluates cubic Bézier timing curves: evaluate clamps the input, inverts x(t) numerically with
 * solveForT, and returns y at that parameter. The named factories give fixed control points, and
 * functionWithControlPoints clamps the x values so the inversion has a single answer.
 */
#include "TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double solveEpsilon = 1e-9;
constexpr int newtonIterations = 8;
constexpr int bisectionIterations = 60;

// One coordinate of the Bézier with end points 0 and 1 and inner control
// values p1 and p2, at parameter t.
double bezier(double p1, double p2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
} // namespace

// The curve is linear exactly when both control points lie on the diagonal, as in (0.3, 0.3, 0.7,
// 0.7). Then x(t) equals y(t), and evaluate can return its input.
TimingFunction::TimingFunction(double x1, double y1, double x2, double y2)
    : m_x1(x1)
    , m_y1(y1)
    , m_x2(x2)
    , m_y2(y2)
    , m_linear(x1 == y1 && x2 == y2)
{
}

TimingFunction TimingFunction::functionWithName(Name name)
{
    switch (name) {
    case Name::Linear:
        return {};
    case Name::EaseIn:
        return {0.42, 0, 1, 1};
    case Name::EaseOut:
        return {0, 0, 0.58, 1};
    case Name::EaseInEaseOut:
        return {0.42, 0, 0.58, 1};
    case Name::Default:
        return {0.25, 0.1, 0.25, 1};
    }
    // Only a value outside the enum reaches this line, and it gets linear pacing.
    return {};
}

TimingFunction TimingFunction::functionWithControlPoints(double x1, double y1, double x2, double y2)
{
    // A non-finite coordinate would spoil every sample, so the whole curve becomes linear instead.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return {};
    return {std::clamp(x1, 0.0, 1.0), y1, std::clamp(x2, 0.0, 1.0), y2};
}

double TimingFunction::evaluate(double x) const
{
    if (std::isnan(x))
        x = 0;
    x = std::clamp(x, 0.0, 1.0);
    if (m_linear)
        return x;
    return sampleY(solveForT(x));
}

double TimingFunction::sampleX(double t) const { return bezier(m_x1, m_x2, t); }

double TimingFunction::sampleY(double t) const { return bezier(m_y1, m_y2, t); }

double TimingFunction::sampleDerivativeX(double t) const
{
    const double u = 1 - t;
    // This is the derivative of bezier in t, written with control differences: 3·x1 at t=0 and
    // 3·(1−x2) at t=1.
    return 3 * u * u * m_x1 + 6 * u * t * (m_x2 - m_x1) + 3 * t * t * (1 - m_x2);
}

// x(t) rises monotonically on [0, 1] because both inner x values lie in
// [0, 1]: Newton's method converges fast where the slope is healthy, and
// bisection settles the flat spots.
double TimingFunction::solveForT(double x) const
{
    // Newton starts from t = x, which is exact for a linear curve and close for mild ones.
    double t = x;
    for (int i = 0; i < newtonIterations; ++i) {
        const double error = sampleX(t) - x;
        if (std::abs(error) < solveEpsilon)
            return t;
        const double slope = sampleDerivativeX(t);
        // A near-zero slope would throw the next step far off, so bisection takes over.
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
        // Leaving [0, 1] means Newton has diverged, so the bisection below restarts from x instead
        // of from this t.
        if (t < 0 || t > 1)
            break;
    }
    // Bisection keeps x(low) ≤ x ≤ x(high). Sixty halvings shrink the bracket to about 1e-18, far
    // below solveEpsilon.
    double low = 0;
    double high = 1;
    t = x;
    for (int i = 0; i < bisectionIterations; ++i) {
        const double value = sampleX(t);
        if (std::abs(value - x) < solveEpsilon)
            return t;
        if (value < x)
            low = t;
        else
            high = t;
        t = (low + high) / 2;
    }
    // If no probe lands within epsilon, the last midpoint is returned.
    return t;
}
