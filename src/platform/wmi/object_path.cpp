// Object paths: "Class.Key='value',Other=5" and "Class=@".
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

// Accepts three shapes: a class name alone, "Class=@" for a singleton, and "Class." followed by
// comma-separated Key=literal pairs. Trailing text after any of them is an error, as in
// "Win32_Service.Name='x' y".
ObjectPath ObjectPath::parse(std::string_view text) {
    syntax::Reader in(text);
    ObjectPath path;
    auto class_name = in.name();
    if (!class_name) throw base::Error(errors::invalid_object_path, "no class in object path: " + std::string(text));
    path.class_name = *class_name;
    if (in.symbol("=")) {
        if (!in.symbol("@") || !in.at_end())
            throw base::Error(errors::invalid_object_path, "bad object path: " + std::string(text));
        return path;
    }
    if (in.at_end()) return path;
    if (!in.symbol(".")) throw base::Error(errors::invalid_object_path, "bad object path: " + std::string(text));
    do {
        auto key = in.name();
        if (!key || !in.symbol("=")) throw base::Error(errors::invalid_object_path, "bad key in: " + std::string(text));
        auto value = in.literal(errors::invalid_object_path);
        if (!value) throw base::Error(errors::invalid_object_path, "bad value in: " + std::string(text));
        // Duplicate keys are kept in order, and key() later returns the first match.
        path.keys.emplace_back(std::move(*key), std::move(*value));
    } while (in.symbol(","));
    if (!in.at_end()) throw base::Error(errors::invalid_object_path, "bad object path: " + std::string(text));
    return path;
}

// A missing key gives an empty Variant, which callers test with is_text instead of catching an
// error.
Variant ObjectPath::key(std::string_view name) const {
    for (const auto& [k, v] : keys)
        if (syntax::same_name(k, name)) return v;
    return Variant();
}

std::string ObjectPath::text() const {
    // An empty key list prints as "Class=@", so a class parsed without keys comes back in the
    // singleton form rather than as the bare name.
    if (keys.empty()) return class_name + "=@";
    std::string out = class_name;
    // Keys are joined as ".K1=v1,K2=v2", with each value written by syntax::literal.
    for (size_t i = 0; i < keys.size(); ++i) out += (i ? "," : ".") + keys[i].first + "=" + syntax::literal(keys[i].second);
    return out;
}

}  // namespace vestra::platform::wmi
