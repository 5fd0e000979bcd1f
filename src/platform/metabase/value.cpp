// Reading property values in the forms callers ask for, and crossing to and from
// the caller's variants.
#include <cctype>
#include <climits>

#include "base/ascii.h"
#include "base/error.h"
#include "base/number.h"
#include "platform/metabase/metabase.h"

namespace vestra::platform::metabase {
namespace {

// Every failed conversion in this file ends here with errors::cannot_convert, naming the wanted
// form; being noreturn lets each reader end without a return.
[[noreturn]] void mismatch(std::string_view wanted) {
    throw base::Error(errors::cannot_convert, "cannot convert the property value to " + std::string(wanted));
}

}  // namespace

std::string Value::text() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    if (const auto* n = std::get_if<int32_t>(&data_)) return std::to_string(*n);
    if (const auto* b = std::get_if<bool>(&data_)) return *b ? "True" : "False";
    mismatch("text");
}

// A boolean reads as -1 for true and 0 for false. A text must read as a whole number from
// INT32_MIN to UINT32_MAX and is wrapped through uint32_t, so "4294967295" reads back as -1 and
// "-5" stays -5.
int32_t Value::number() const {
    if (const auto* n = std::get_if<int32_t>(&data_)) return *n;
    if (const auto* b = std::get_if<bool>(&data_)) return *b ? -1 : 0;
    if (const auto* s = std::get_if<std::string>(&data_)) {
        const auto n = base::whole_number_of(base::Variant(*s));
        // A DWORD property takes its whole unsigned range; it reads back signed.
        if (n && *n >= INT32_MIN && *n <= UINT32_MAX) return static_cast<int32_t>(static_cast<uint32_t>(*n));
    }
    mismatch("a 32-bit number");
}

// Texts match "True" or "False" ignoring case first; any other text that reads as a number is true
// unless zero, so "0" is false and "2" true.
bool Value::boolean() const {
    if (const auto* b = std::get_if<bool>(&data_)) return *b;
    if (const auto* n = std::get_if<int32_t>(&data_)) return *n != 0;
    if (const auto* s = std::get_if<std::string>(&data_)) {
        if (base::equal_ignoring_case(*s, "True")) return true;
        if (base::equal_ignoring_case(*s, "False")) return false;
        if (const auto n = base::number_of(base::Variant(*s))) return *n != 0;
    }
    mismatch("a boolean");
}

List Value::list() const {
    if (const auto* l = std::get_if<List>(&data_)) return *l;
    // An empty text becomes an empty list, not a list holding one empty text.
    if (const auto* s = std::get_if<std::string>(&data_)) return s->empty() ? List{} : List{*s};
    mismatch("a list of texts");
}

const IpSecurity& Value::ip_security() const {
    if (const auto* v = std::get_if<IpSecurity>(&data_)) return *v;
    mismatch("an IPSecurity object");
}

const MimeMap& Value::mime_map() const {
    if (const auto* v = std::get_if<MimeMap>(&data_)) return *v;
    mismatch("a MimeMap list");
}

// An empty variant becomes an empty text. Arrays become lists of texts and refuse nested arrays or
// objects. Whole numbers take the same range and uint32_t wrap as number(), so 4294967295 is
// stored as -1.
Value value_of(const base::Variant& v) {
    if (v.is_empty()) return Value(std::string());
    if (v.is<std::string>()) return Value(v.get<std::string>());
    if (v.is<bool>()) return Value(v.get<bool>());
    if (v.is<base::Array>()) {
        List list;
        for (const base::Variant& e : v.get<base::Array>()) {
            if (e.is<base::Array>() || e.is<base::ObjectPtr>()) mismatch("a list of texts");
            list.push_back(base::to_text(e));
        }
        return Value(std::move(list));
    }
    if (const auto n = base::whole_number_of(v); n && *n >= INT32_MIN && *n <= UINT32_MAX)
        return Value(static_cast<int32_t>(static_cast<uint32_t>(*n)));
    mismatch("a metabase value");
}

// Only texts, numbers, booleans and lists cross back; every other alternative, such as IpSecurity
// or MimeMap, raises through mismatch.
base::Variant to_variant(const Value& value) {
    return std::visit(
        [](const auto& v) -> base::Variant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, int32_t> || std::is_same_v<T, bool>) {
                return base::Variant(v);
            } else if constexpr (std::is_same_v<T, List>) {
                base::Array array;
                for (const auto& s : v) array.emplace_back(s);
                return base::Variant(std::move(array));
            } else {
                mismatch("a variant");
            }
        },
        value.data());
}

}  // namespace vestra::platform::metabase
