/*
 * Gives each variant kind its text form by visiting the held value with TextForm, which has one
 * overload per alternative; arrays and object references raise a type mismatch instead of
 * producing text.
 */
#include "base/variant.h"

#include <cmath>
#include <cstdio>

#include "base/date.h"
#include "base/error.h"

namespace vestra::base {
namespace {

std::string double_text(double v) {
    char buf[64];
    // 15 significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3".
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return buf;  // "%G" writes "0.5", "1E+20", "1.5E-07" as the script host does
}

struct TextForm {
    std::string operator()(const Empty&) const { return {}; }
    std::string operator()(const Null&) const { return {}; }
    std::string operator()(int16_t v) const { return std::to_string(v); }
    std::string operator()(int32_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return double_text(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const Date& v) const { return date_text(v); }
    std::string operator()(const std::string& v) const { return v; }
    // The bytes are copied unchanged, with no code-page conversion.
    std::string operator()(const Bytes& v) const { return std::string(v.begin(), v.end()); }
    std::string operator()(const Array&) const {
        throw Error(errors::type_mismatch, "Type mismatch: an array has no text form");
    }
    std::string operator()(const ObjectPtr&) const {
        throw Error(errors::type_mismatch, "Type mismatch: an object has no text form");
    }
};

}  // namespace

std::string to_text(const Variant& value) { return std::visit(TextForm{}, value.value()); }

}  // namespace vestra::base
