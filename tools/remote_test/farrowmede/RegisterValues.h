// Values as a remote caller gives and takes them, and the checks a write must pass.
// The caller speaks in what the workbench shows: "12.34" for a register shown with
// %.2f is the raw 1234, "Auto" for [Off,Manual,Auto] is 2, "1A" under %x is 26.
#pragma once

#include <optional>
#include <string_view>

#include "app/MenuItemType.h"

namespace farrowmede {

struct WriteCheck {
    int code = 0;                   // FM_OK or why the value may not be written
    tessaline::TaggedValue value;   // the raw value to send when FM_OK
};

// FM_READ_ONLY without a write right at any level, FM_NOT_NONVOLATILE for an NV
// write to a register without the NV flag, FM_NOT_ALLOWED_VALUE for a text that is
// no value of the register, FM_ABOVE_UPPER_LIMIT / FM_BELOW_BOTTOM_LIMIT outside
// the limits or the range of the register's type.
WriteCheck CheckWrite(const tessaline::MenuItemType& item, std::string_view text, bool nonVolatile);
// The number as shown: an enumeration takes an index that has a name, a str8
// register the number's shortest text.
WriteCheck CheckWrite(const tessaline::MenuItemType& item, double number, bool nonVolatile);

// The raw value as the number the workbench shows; nullopt for a text that is no number.
std::optional<double> ShownNumber(const tessaline::MenuItemType& item, const tessaline::TaggedValue& value);

}  // namespace farrowmede
