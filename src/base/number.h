#pragma once
// Reading a variant as a number. Arguments that come through the forward channel
// are texts, so a number and its decimal text must both match.
#include <cstdint>
#include <optional>

#include "base/variant.h"

namespace vestra::base {

// The value of a number, a boolean (True is -1), Empty (0) or a text that reads as
// a number as the scripting runtime reads it: blanks around it, a sign, a fraction
// ("." as the point), an exponent ("1e3", "1d3"), or "&H" hex and "&O" octal
// digits; nullopt otherwise. The one rule for numbers given as texts.
std::optional<double> number_of(const Variant& value);
// The same, when the value is a whole number that fits 64 bits.
std::optional<int64_t> whole_number_of(const Variant& value);
// A number from `least` to `most` given as a number, or as a text of decimal
// digits alone (no sign, blank or point) and no more of them than `most` has:
// the form of a site number or a port; nullopt otherwise.
std::optional<int64_t> digits_number_in(const Variant& value, int64_t least, int64_t most);
// True when the value reads as the number `n`.
bool equals_number(const Variant& value, double n);

}  // namespace vestra::base
