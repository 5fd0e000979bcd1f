#pragma once
// The classes a build's module offers, with their programmatic and class ids.
#include <filesystem>
#include <memory>
#include <vector>

#include "com/module.h"
#include "frame/session.h"

namespace vestra::host {

struct ModuleClasses {
    std::vector<std::unique_ptr<com::ClassFactory>> factories;
    std::vector<com::ClassEntry> entries;
};

// vestra_m: host and cmdline; vestra_c: host.
ModuleClasses module_classes(frame::Build build, const std::filesystem::path& component_folder);

}  // namespace vestra::host
