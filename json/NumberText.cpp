#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <QtGlobal>

#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipDigits(const char* p, const char* end)
{
    while (p < end && isDigit(*p))
        ++p;
    return p;
}

// The end of the leading decimal number of [begin, end), or begin if none.
const char* leadingNumberEnd(const char* begin, const char* end)
{
    const char* p = begin;
    if (p < end && *p == '-')
        ++p;
    const char* integerEnd = skipDigits(p, end);
    bool anyDigit = integerEnd > p;
    p = integerEnd;
    if (p < end && *p == '.') {
        const char* fractionEnd = skipDigits(p + 1, end);
        if (anyDigit || fractionEnd > p + 1) {
            anyDigit = true;
            p = fractionEnd;
        }
    }
    if (!anyDigit)
        return begin;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (exponent < end && *exponent == '-')
            ++exponent;
        const char* exponentEnd = skipDigits(exponent, end);
        if (exponentEnd > exponent)
            p = exponentEnd;
    }
    return p;
}

// The C library's conversion in the "C" locale, for the rare text whose value
// lies outside the double range (it rounds to an infinity or to zero).
double convertOutOfRange(const char* begin, const char* end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string text(begin, end);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

constexpr double powersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16 };

// Most numbers written are short decimals ("0.25", "123.4"). For k = 1, 2, ...
// the only k-decimal candidate is M = round(|value| * 10^k): while M < 2^50
// the product is off by far less than 1/8, and a valid M lies within 1/16 of
// it. M / 10^k == |value| (one correctly rounded division) proves that the
// text reads back as value, and the first k that passes gives the fewest
// digits, which in this range is also the shortest text. Writes the digits
// and returns the end, or nullptr when value is out of this range or needs
// the general path.
char* formatShortDecimal(double value, char* out)
{
    constexpr double limit = double(quint64(1) << 50);
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-3 && magnitude < limit))
        return nullptr;
    for (int k = 1; k < int(std::size(powersOfTen)); ++k) {
        const double scaled = magnitude * powersOfTen[k];
        if (scaled >= limit)
            return nullptr;
        const double rounded = std::floor(scaled + 0.5);
        if (std::fabs(scaled - rounded) > 0.125 || rounded / powersOfTen[k] != magnitude)
            continue;
        char digits[24];
        const int count = int(std::to_chars(digits, digits + sizeof digits, quint64(rounded)).ptr - digits);
        if (value < 0)
            *out++ = '-';
        if (count <= k) {
            *out++ = '0';
            *out++ = '.';
            out = std::fill_n(out, k - count, '0');
            return std::copy_n(digits, count, out);
        }
        out = std::copy_n(digits, count - k, out);
        *out++ = '.';
        return std::copy_n(digits + count - k, k, out);
    }
    return nullptr;
}

} // namespace

namespace NumberText {

double leadingValue(const char* begin, const char* end)
{
    const char* numberEnd = leadingNumberEnd(begin, end);
    if (numberEnd == begin)
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(begin, numberEnd, value);
    if (result.ec == std::errc::result_out_of_range)
        return convertOutOfRange(begin, numberEnd);
    return value;
}

size_t format(double value, char* out)
{
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-1e999" : "1e999";
        const size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return length;
    }
    char* const last = out + maximumFormattedLength;
    if (std::trunc(value) == value && std::fabs(value) < 1e16) {
        if (value == 0 && std::signbit(value)) {
            std::memcpy(out, "-0", 2);
            return 2;
        }
        return size_t(std::to_chars(out, last, static_cast<long long>(value)).ptr - out);
    }
    if (char* end = formatShortDecimal(value, out))
        return size_t(end - out);
    char* end = std::to_chars(out, last, value).ptr;
    // to_chars writes exponents like printf ("e+21", "e-07"); JSON readers
    // (ours among them) expect neither the plus sign nor the padding.
    char* exponent = std::find(out, end, 'e');
    if (exponent != end) {
        char* digits = exponent + 1;
        if (*digits == '-')
            ++digits;
        char* first = digits;
        while (first < end && (*first == '+' || *first == '0') && first + 1 < end)
            ++first;
        std::memmove(digits, first, size_t(end - first));
        end -= first - digits;
    }
    return size_t(end - out);
}

} // namespace NumberText
