#pragma once
// The classes a build's module offers, with their programmatic and class ids.
#include <filesystem>
#include <memory>
#include <vector>

#include "com/module.h"
#include "service/frame/session.h"

namespace vestra::host {

struct ModuleClasses {
    std::vector<std::unique_ptr<com::ClassFactory>> factories;
    std::vector<com::ClassEntry> entries;
};

// vestra_m: host and cmdline; vestra_c: host.
ModuleClasses module_classes(service::frame::Build build, const std::filesystem::path& component_folder);

}  // namespace vestra::host
