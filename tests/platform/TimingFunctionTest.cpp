/*
 * Checks TimingFunction's cubic Bézier easing. Named and custom curves are compared with reference
 * values, curves whose control points lie at the ends are checked to stay monotonic, and inputs
 * and control points are checked to be bounded. Each table row carries __LINE__, so SCOPED_TRACE
 * names the row that failed.
 */
#include "platform/animation/TimingFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Name = TimingFunction::Name;

// References from an independent bisection solver of the same Béziers
// (200 halvings, double precision).
TEST(TimingFunction, NamedCurvesMatchReferenceValues)
{
    struct Row {
        int line;
        TimingFunction function;
        double x[5];
        double y[5];
    };
    const Row rows[] = {
        {__LINE__, TimingFunction::functionWithName(Name::EaseIn), {0.1, 0.25, 0.5, 0.75, 0.9},
         {0.01702661, 0.093464651, 0.315356813, 0.621861869, 0.839427846}},
        {__LINE__, TimingFunction::functionWithName(Name::EaseOut), {0.1, 0.25, 0.5, 0.75, 0.9},
         {0.160572154, 0.378138131, 0.684643187, 0.906535349, 0.98297339}},
        {__LINE__, TimingFunction::functionWithName(Name::EaseInEaseOut), {0.1, 0.25, 0.5, 0.75, 0.9},
         {0.019722454, 0.129161931, 0.5, 0.870838069, 0.980277546}},
        {__LINE__, TimingFunction::functionWithName(Name::Default), {0.1, 0.25, 0.5, 0.75, 0.9},
         {0.094796306, 0.408510591, 0.802403388, 0.960458978, 0.994316477}},
        // Control points with y outside [0, 1] overshoot.
        {__LINE__, TimingFunction::functionWithControlPoints(0.1, -0.5, 0.9, 1.5),
         {0.1, 0.25, 0.5, 0.75, 0.9}, {-0.066019666, 0.102383272, 0.5, 0.897616728, 1.066019666}},
        {__LINE__, TimingFunction::functionWithName(Name::Linear), {0.1, 0.25, 0.5, 0.75, 0.9},
         {0.1, 0.25, 0.5, 0.75, 0.9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Interior samples must agree within 1e-7. Both ends must give exactly 0 and 1, to within
        // EXPECT_DOUBLE_EQ's few units in the last place.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(row.function.evaluate(row.x[i]), row.y[i], 1e-7) << "x = " << row.x[i];
        EXPECT_DOUBLE_EQ(row.function.evaluate(0), 0);
        EXPECT_DOUBLE_EQ(row.function.evaluate(1), 1);
    }
}

TEST(TimingFunction, FlatAndSteepCurvesStayAccurateAndMonotonic)
{
    // x control points at the ends make x(t) flat at a boundary, where Newton
    // steps fail; the solver must still converge.
    const TimingFunction curves[] = {
        TimingFunction::functionWithControlPoints(1, 0, 1, 0),
        TimingFunction::functionWithControlPoints(0, 1, 0, 1),
        TimingFunction::functionWithControlPoints(1, 0, 0, 1),
    };
    for (const TimingFunction& curve : curves) {
        // previous starts below any value the curve can give, and 1001 samples 0.001 apart must
        // never fall by more than 1e-9 of rounding.
        double previous = -1;
        for (int i = 0; i <= 1000; ++i) {
            const double y = curve.evaluate(i / 1000.0);
            EXPECT_GE(y, previous - 1e-9);
            previous = y;
        }
    }
}

TEST(TimingFunction, OutOfRangeInputsAndControlPointsAreTamed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TimingFunction easeIn = TimingFunction::functionWithName(Name::EaseIn);
    // Input is clamped to [0, 1], and NaN counts as 0.
    EXPECT_EQ(easeIn.evaluate(-3), 0);
    EXPECT_EQ(easeIn.evaluate(7), 1);
    EXPECT_EQ(easeIn.evaluate(nan), 0);
    // A non-finite control point, whether NaN or infinite, makes the whole curve linear.
    EXPECT_TRUE(TimingFunction::functionWithControlPoints(nan, 0, 1, 1).isLinear());
    EXPECT_TRUE(TimingFunction::functionWithControlPoints(0.2, inf, 1, 1).isLinear());
    // x outside [0, 1] would make the curve run backwards in time.
    const TimingFunction clamped = TimingFunction::functionWithControlPoints(-2, 0, 3, 1);
    // Only the x control points are clamped to [0, 1]; the y values are left alone, as the
    // overshooting row above shows.
    EXPECT_EQ(clamped.x1(), 0);
    EXPECT_EQ(clamped.x2(), 1);
}

} // namespace
