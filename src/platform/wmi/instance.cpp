/*
 * Implements a WMI object as an ordered list of named properties matched through
 * syntax::same_name, plus a list of key names from which its object path is built. Each new
 * property also adds a get and a put member, so call can read and write it by name. Projected
 * copies keep the requested names and always keep the keys.
 */
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

Instance::Instance(std::string class_name, std::vector<std::string> key_names)
    : class_name_(std::move(class_name)), key_names_(std::move(key_names)) {}

bool Instance::has(std::string_view name) const {
    for (const auto& [n, v] : properties_)
        if (syntax::same_name(n, name)) return true;
    return false;
}

const Variant& Instance::get(std::string_view name) const {
    for (const auto& [n, v] : properties_)
        if (syntax::same_name(n, name)) return v;
    throw base::Error(errors::not_found, class_name_ + " has no property " + std::string(name));
}

// Replacing a value keeps the first spelling and position. Only a new name appends, so each
// property gains its get/put member pair once.
Instance& Instance::set(std::string_view name, Variant value) {
    for (auto& [n, v] : properties_)
        if (syntax::same_name(n, name)) {
            v = std::move(value);
            return *this;
        }
    properties_.emplace_back(std::string(name), std::move(value));
    members_.push_back({std::string(name), com::MemberKind::property_get, 0, 0, false, {}});
    members_.push_back({std::string(name), com::MemberKind::property_put, 1, 1, false, {}});
    return *this;
}

ObjectPath Instance::path() const {
    ObjectPath path{class_name_, {}};
    // A key that was never set becomes an empty Variant in the path rather than an error.
    for (const std::string& key : key_names_) path.keys.emplace_back(key, has(key) ? get(key) : Variant());
    return path;
}

std::shared_ptr<Instance> Instance::projected(const std::vector<std::string>& names) const {
    auto kept = std::make_shared<Instance>(class_name_, key_names_);
    const auto wanted = [&](std::string_view name) {
        // "*" keeps every property, and key properties are kept even when they were not asked for.
        for (const std::string& n : names)
            if (n == "*" || syntax::same_name(n, name)) return true;
        for (const std::string& k : key_names_)
            if (syntax::same_name(k, name)) return true;
        return false;
    };
    for (const auto& [n, v] : properties_)
        if (wanted(n)) kept->set(n, v);
    return kept;
}

Variant Instance::call(const com::MemberInfo& member, std::vector<Variant>& args) {
    if (member.kind == com::MemberKind::property_put) {
        set(member.name, args.at(0));
        return Variant();
    }
    // A get of a property that was never set raises not_found from get.
    return get(member.name);
}

}  // namespace vestra::platform::wmi
