// What every consumer of a tagged value makes of it: an integer, a real or a text.
// An empty value is 0 and the empty text.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/MenuItemType.h"

namespace tessaline {

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4); saturates at
// the ends of the 64-bit range, and NaN is 0. A text is read as a number (0 if it is none).
std::int64_t ToInteger(const TaggedValue& value);
double ToReal(const TaggedValue& value);
// Numbers as their shortest decimal text: 12, -0.5, 1e+20.
std::string ToText(const TaggedValue& value);

bool IsNumber(const TaggedValue& value);

// a against b by numeric value: two integers compare exactly, any other two numbers
// as reals. Unordered when either is no number (nothing yet, a text) or NaN, so a
// limit that is no number limits nothing.
std::partial_ordering CompareNumbers(const TaggedValue& a, const TaggedValue& b);

// A finite decimal number with "." as separator, optional sign and exponent, blanks
// around it allowed; nullopt for anything else (no thousands separator, no hex, no inf).
std::optional<double> ParseDecimal(std::string_view text);

// A decimal integer, read like ParseDecimal; nullopt beyond the 64-bit range.
std::optional<std::int64_t> ParseInteger(std::string_view text);
// Up to 16 hexadecimal digits, blanks around them allowed, as the 64-bit pattern:
// "FF" is 255, "FFFFFFFFFFFFFFFF" is -1.
std::optional<std::int64_t> ParseHexadecimal(std::string_view text);

// A decimal number as IEEE single, rounded to the nearest one, read like
// ParseDecimal but also taking "inf", "-inf" and "nan", which a float register may
// hold; nullopt for anything else and for finite numbers beyond the single range.
std::optional<float> ParseSingle(std::string_view text);

// A double as IEEE single; values beyond its range become infinities instead of
// being converted out of range.
float ToSingle(double value);

}  // namespace tessaline
