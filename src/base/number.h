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
// True when the value reads as the number `n`.
bool equals_number(const Variant& value, double n);

}  // namespace vestra::base
