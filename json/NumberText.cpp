#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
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
