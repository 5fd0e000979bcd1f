#pragma once
// The value that crosses every member call: the automation variant, kept to the
// kinds this system passes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vestra::com {
class Object;
}

namespace vestra::base {

struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
// An automation date: days since 1899-12-30, the fraction is the time of day.
struct Date {
    double days = 0;
    bool operator==(const Date&) const = default;
};
using Bytes = std::vector<uint8_t>;
using ObjectPtr = std::shared_ptr<com::Object>;

class Variant;
using Array = std::vector<Variant>;

class Variant {
public:
    using Value = std::variant<Empty, Null, int16_t, int32_t, double, bool, Date, std::string, Bytes,
                               Array, ObjectPtr>;

    Variant() = default;
    Variant(Empty) {}
    Variant(Null v) : value_(v) {}
    Variant(int16_t v) : value_(v) {}
    Variant(int32_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(Bytes v) : value_(std::move(v)) {}
    Variant(Array v) : value_(std::move(v)) {}
    Variant(ObjectPtr v) : value_(std::move(v)) {}

    const Value& value() const { return value_; }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(value_); }
    template <typename T>
    const T& get() const { return std::get<T>(value_); }
    template <typename T>
    T& get() { return std::get<T>(value_); }

    bool is_empty() const { return is<Empty>(); }
    bool is_null() const { return is<Null>(); }
    bool is_text() const { return is<std::string>(); }

    bool operator==(const Variant& other) const = default;

private:
    Value value_;
};

// The success value of a local body: the 16-bit integer 1.
inline Variant ok() { return Variant(int16_t{1}); }
// A named failure: a negative 32-bit result code.
inline Variant code(int32_t result) { return Variant(result); }

// Text form used when a value travels as text (forwarded fields, answers, the
// script host's output):
//   text as it is; integers as decimal digits with "-"; Empty and Null as nothing;
//   booleans "True"/"False"; doubles with up to 15 significant digits ("0.5",
//   "1E+20"); dates as "yyyy/m/d h:mm:ss" (date part alone at midnight, time part
//   alone on day 0); byte arrays as their bytes; arrays and objects have no text
//   form and raise a type mismatch.
std::string to_text(const Variant& value);

}  // namespace vestra::base
