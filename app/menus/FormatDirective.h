// A print format directive that a device sent: untrusted text, so only one narrow
// printf form is accepted and the formatter only ever sees a string built from the
// checked pieces, with an argument of the kind its conversion letter takes.
//
// Accepted: "%", an optional "-", a width of up to 2 digits, an optional "." with a
// precision of up to 2 digits, and one letter of d u x s e f g:
//   %d  %-5u  %04x  %.3f  %6.2e  %g  %-8s  %.f
// Rejected (the text is empty): %n %*d %lld %+d %%d %999d %5.2 %d% and anything longer.
// A leading 0 of the width pads numbers with zeros, as printf reads it. %x prints
// upper case. A %s text is cut to its precision and padded to its width in
// characters, not bytes, so "%-4s" pads "\xC3\xA9" (one character) with three spaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

class FormatDirective {
public:
    // nullopt unless directive is exactly one accepted directive.
    static std::optional<FormatDirective> Parse(std::string_view directive);

    // Each gives the empty text when the conversion letter takes another kind of
    // argument. d formats as signed, u and x as the unsigned 32-bit pattern.
    std::string Format(std::int32_t value) const;
    std::string Format(double value) const;
    std::string Format(const std::string& value) const;

    // Most characters a directive gives; a longer text (a %s of a long value) is cut.
    static constexpr std::size_t kMaxText = 255;

private:
    struct Layout {
        bool leftAligned = false;
        std::size_t width = 0;
        std::optional<std::size_t> precision;
    };
    FormatDirective(std::string printfForm, Layout layout) : printfForm_(std::move(printfForm)), layout_(layout) {}
    char Conversion() const { return printfForm_.back(); }
    template <typename Argument>
    std::string Print(Argument argument) const;

    std::string printfForm_;
    Layout layout_;
};

}  // namespace tessaline
