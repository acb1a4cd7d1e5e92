/*
 * Converts tagged values to integers, reals and text, and reads typed text as numbers with
 * std::from_chars. NumberText strips blanks and one leading plus. ReadNumber then requires
 * from_chars to consume all that is left, with a base only for integers. ToInteger rounds through
 * ToReal, and ToReal reads a text through ParseDecimal, so a text such as "2.5" becomes 2.
 */
#include "app/menus/ValueConvert.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tessaline {

namespace {

std::int64_t RoundToInteger(double value) {
    // NaN has no integer; it is mapped to 0 before nearbyint and the cast.
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // 1e19 saturates to the maximum.
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    // Strictly below, because -2^63 itself fits.
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    // The default rounding mode rounds halves to even.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

// Only space and tab count as blanks, so a newline makes the text unreadable.
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The text without surrounding blanks and without a leading plus, which from_chars
// does not take; nullopt when a sign follows the plus.
std::optional<std::string_view> NumberText(std::string_view text) {
    while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
    // "+5" becomes "5" and "+-5" is refused; a lone "+" leaves "", which from_chars then rejects.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    return text;
}

// Base is the radix of an integer; nothing for a real.
template <typename Number, typename... Base>
std::optional<Number> ReadNumber(std::string_view text, Base... base) {
    const auto number = NumberText(text);
    if (!number) return std::nullopt;
    Number value = 0;
    const char* end = number->data() + number->size();
    // For reals, from_chars takes the general format, including an exponent, "inf" and "nan"; with
    // base 16 it takes no "0x" prefix.
    const auto [stop, error] = std::from_chars(number->data(), end, value, base...);
    // Trailing characters ("12abc") and out-of-range results (errc::result_out_of_range) both give
    // nullopt.
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

}  // namespace

std::int64_t ToInteger(const TaggedValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    return RoundToInteger(ToReal(value));
}

double ToReal(const TaggedValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    // A text that is no number reads as 0.0.
    if (const auto* s = std::get_if<std::string>(&value)) return ParseDecimal(*s).value_or(0.0);
    return 0.0;
}

std::string ToText(const TaggedValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (std::holds_alternative<std::monostate>(value)) return {};
    // 32 bytes hold the longest shortest-form double and any int64.
    char buffer[32];
    const auto* i = std::get_if<std::int64_t>(&value);
    const auto result = i != nullptr ? std::to_chars(buffer, buffer + sizeof buffer, *i)
                                     : std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, result.ptr);
}

bool IsNumber(const TaggedValue& value) {
    return std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value);
}

std::partial_ordering CompareNumbers(const TaggedValue& a, const TaggedValue& b) {
    if (!IsNumber(a) || !IsNumber(b)) return std::partial_ordering::unordered;
    const auto* ia = std::get_if<std::int64_t>(&a);
    const auto* ib = std::get_if<std::int64_t>(&b);
    // Two integers compare without going through double, which would lose precision above 2^53.
    if (ia != nullptr && ib != nullptr) return *ia <=> *ib;
    // A NaN on either side gives unordered.
    return ToReal(a) <=> ToReal(b);
}

std::optional<double> ParseDecimal(std::string_view text) {
    const auto value = ReadNumber<double>(text);
    // from_chars also accepts "inf" and "nan", which are rejected here.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) { return ReadNumber<std::int64_t>(text); }

std::optional<std::int64_t> ParseHexadecimal(std::string_view text) {
    // Read unsigned, so all 16 digits fit; a "-" sign is not accepted, and a 17th significant
    // digit is out of range.
    const auto pattern = ReadNumber<std::uint64_t>(text, 16);
    if (!pattern) return std::nullopt;
    // The conversion keeps the bit pattern: 0xFFFFFFFFFFFFFFFF becomes -1.
    return static_cast<std::int64_t>(*pattern);
}

std::optional<float> ParseSingle(std::string_view text) { return ReadNumber<float>(text); }

float ToSingle(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Casting a double beyond the float range is undefined, so 1e39 becomes infinity here instead.
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace tessaline
