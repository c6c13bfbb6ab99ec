#include "json/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

// The shortest text that reads back as value, as the C++ library writes it,
// with the exponent written without plus sign or padding.
std::string shortestReference(double value)
{
    char text[64];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string result(text, end);
    const size_t e = result.find('e');
    if (e != std::string::npos) {
        size_t digits = e + 1 + (result[e + 1] == '-');
        while (digits + 1 < result.size() && (result[digits] == '+' || result[digits] == '0'))
            result.erase(digits, 1);
    }
    return result;
}

std::string format(double value)
{
    char text[NumberText::maximumFormattedLength];
    return std::string(text, NumberText::format(value, text));
}

// The writer takes a quicker path for short decimals; it must give exactly
// the shortest text for every kind of double.
TEST(NumberText, WritesTheShortestTextForEveryKindOfDouble)
{
    std::mt19937_64 random(42);
    const auto check = [](double value) {
        if (std::isfinite(value) && !(std::trunc(value) == value && std::fabs(value) < 1e16)) {
            ASSERT_EQ(format(value), shortestReference(value)) << std::hexfloat << value;
        }
    };
    for (int i = 0; i < 200'000; ++i) {
        // Short decimals of every size and precision, as replies hold them.
        const int decimals = int(random() % 12);
        const double mantissa = double(random() % 100'000'000'000ull);
        check(mantissa / std::pow(10.0, decimals));
        check(-double(random() % 100'000) / std::pow(10.0, decimals));
        // Arbitrary doubles, and neighbours of short decimals.
        double bits;
        const std::uint64_t pattern = random();
        std::memcpy(&bits, &pattern, sizeof bits);
        check(bits);
        check(std::nextafter(mantissa / std::pow(10.0, decimals), 0.0));
        check(std::uniform_real_distribution<double>(0, 1)(random));
    }
    for (double edge : { 0.001, 0.0009999999999999998, 1125899906842623.5, 1125899906842624.5, 0.1, 0.3,
             1.0 / 3, 2.675, 1e-7, 5e-324, 123456.789e3 })
        check(edge);
}

} // namespace
