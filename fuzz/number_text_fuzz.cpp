// Texts read as numbers, any bytes. What reads as a number is finite and agrees
// with the C library's reading of the same digits; blanks around it, letter case
// and a sign in front change nothing but the sign; and the system's own text of a
// number reads back as that text.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/number.h"
#include "base/variant.h"

using vestra::base::number_of;
using vestra::base::Variant;
using vestra::base::whole_number_of;

namespace {

std::optional<double> read(std::string_view text) { return number_of(Variant(std::string(text))); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string with_case(std::string_view text, int (*change)(int)) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return result;
}

// "&H"/"&O" digits: accepted exactly when the digits are all of their base, at
// least one and, as an unsigned 64-bit value, no more than the rule's count.
void check_prefixed(std::string_view digits, int base, std::optional<double> number) {
    const std::string_view allowed = base == 16 ? "0123456789abcdefABCDEF" : "01234567";
    const size_t most = base == 16 ? 16 : 22;
    const bool well_formed = !digits.empty() && digits.find_first_not_of(allowed) == std::string_view::npos;
    if (!well_formed || digits.size() > most) {
        if (number) std::abort();
        return;
    }
    const std::string text(digits);
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, base);
    if (errno == ERANGE) {
        if (number) std::abort();
        return;
    }
    if (!number || *number != static_cast<double>(value)) std::abort();
}

// Decimal texts against strtod, "d" read as "e"; where strtod is out of range
// either reading may stand, as long as it is finite.
void check_decimal(std::string_view text, std::optional<double> number) {
    std::string c_text(text);
    for (char& c : c_text)
        if (c == 'd' || c == 'D') c = 'e';
    const bool decimal_letters = c_text.find_first_not_of("0123456789+-.eE") == std::string::npos;
    errno = 0;
    char* end = nullptr;
    const double value = decimal_letters && !c_text.empty() ? std::strtod(c_text.c_str(), &end) : 0;
    const bool whole = decimal_letters && !c_text.empty() && end == c_text.c_str() + c_text.size();
    if (!whole) {
        if (number) std::abort();
        return;
    }
    if (errno == ERANGE) return;
    if (!number || *number != value) std::abort();
}

void check_text(std::string_view text) {
    const auto number = read(text);
    if (number && !std::isfinite(*number)) std::abort();

    const std::string_view core = trimmed(text);
    if (core.size() >= 2 && core[0] == '&' && (core[1] == 'h' || core[1] == 'H'))
        check_prefixed(core.substr(2), 16, number);
    else if (core.size() >= 2 && core[0] == '&' && (core[1] == 'o' || core[1] == 'O'))
        check_prefixed(core.substr(2), 8, number);
    else if (!core.empty() && core[0] == '&')
        if (number) std::abort();
    if (core.empty() || core[0] != '&') check_decimal(core, number);

    if (read(" \t" + std::string(text) + " ") != number) std::abort();
    if (read(with_case(text, std::toupper)) != number || read(with_case(text, std::tolower)) != number) std::abort();
    if (number && (std::isdigit(static_cast<unsigned char>(core[0])) || core[0] == '.')) {
        if (read("-" + std::string(core)) != -*number || read("+" + std::string(core)) != *number) std::abort();
    }

    const auto whole = whole_number_of(Variant(std::string(text)));
    const bool fits = number && std::trunc(*number) == *number && std::fabs(*number) <= 9.2e18;
    if (whole.has_value() != fits || (whole && static_cast<double>(*whole) != *number)) std::abort();
}

// The system's text of a number reads back, and reading that text again gives
// the same text; whole numbers of up to 15 digits come back exactly. Only the
// largest numbers round, at 15 digits, to a text beyond every number.
void check_written(const Variant& value) {
    const auto number = number_of(value);
    if (!number || !std::isfinite(*number)) return;
    const std::string text = vestra::base::to_text(value);
    const auto back = read(text);
    if (!back) {
        if (std::fabs(*number) < 1.79769313486231e308) std::abort();
        return;
    }
    if (vestra::base::to_text(Variant(*back)) != vestra::base::to_text(Variant(*number))) std::abort();
    if (std::trunc(*number) == *number && std::fabs(*number) < 1e15 && *back != *number) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_text(text);
    if (const auto number = read(text)) check_written(Variant(*number));
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        check_written(Variant(d));
        int32_t i;
        std::memcpy(&i, data, sizeof i);
        check_written(Variant(i));
    }
    return 0;
}
