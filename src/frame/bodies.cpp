/*
 * Keeps every registered body in one map ordered by name. The registration macro fills it during
 * static initialization, and lookups read it.
 */
#include "frame/bodies.h"

#include <map>

namespace vestra::frame {
namespace {

std::map<std::string_view, Body>& table() {
    static std::map<std::string_view, Body> bodies;
    return bodies;
}

}  // namespace

// emplace keeps the first body of a name, so a later one with the same name is dropped.
void register_body(const Body& body) { table().emplace(body.name, body); }

const Body* find_body(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}

std::vector<Body> registered_bodies() {
    std::vector<Body> all;
    for (const auto& [name, body] : table()) all.push_back(body);
    return all;
}

}  // namespace vestra::frame
