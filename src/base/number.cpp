#include "base/number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace vestra::base {
namespace {

std::optional<double> parse_decimal(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Plain decimal notation only: digits, an optional sign and one point.
    bool digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
        else if (!(c == '-' && i == 0) && c != '.') return std::nullopt;
    }
    if (!digit) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> number_of(const Variant& value) {
    if (value.is<Empty>()) return 0.0;
    if (value.is<int16_t>()) return value.get<int16_t>();
    if (value.is<int32_t>()) return value.get<int32_t>();
    if (value.is<double>()) return value.get<double>();
    if (value.is<bool>()) return value.get<bool>() ? -1.0 : 0.0;
    if (value.is<std::string>()) return parse_decimal(value.get<std::string>());
    return std::nullopt;
}

std::optional<int64_t> whole_number_of(const Variant& value) {
    const auto n = number_of(value);
    if (!n || std::trunc(*n) != *n || std::fabs(*n) > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(*n);
}

bool equals_number(const Variant& value, double n) {
    const auto v = number_of(value);
    return v && *v == n;
}

}  // namespace vestra::base
