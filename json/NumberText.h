#pragma once

#include <cstddef>

// Number text for the JSON reader and writer.
namespace NumberText {

// The value of the longest leading part of [begin, end) that forms a decimal
// number: an optional minus sign, digits, an optional point with fraction
// digits (at least one digit in all), then optionally the letter e or E, an
// optional minus sign and at least one digit. The rest is ignored. No such
// part gives 0.0; an exponent beyond the double range gives an infinity of
// the number's sign, an underflow 0.0. Results are correctly rounded.
double leadingValue(const char* begin, const char* end);

// The longest text format() writes, with room to spare.
constexpr size_t maximumFormattedLength = 32;

// Writes the text of a finite or infinite number to out and returns its
// length. Integral values below 10^16 in magnitude are written as plain
// integers (3, -7, 1000); others in the shortest form that reads back as
// the same double, with an exponent that has neither a plus sign nor leading
// zeros (0.1, 1.5e-7, 1e21). An infinity is written as 1e999 or -1e999,
// which reads back as that infinity. NaN has no text: the caller decides.
size_t format(double value, char* out);

} // namespace NumberText
