#pragma once
// The class `host`: its members in type-library order for one build, each call
// run through the frame and then its body.
#include <memory>
#include <vector>

#include "com/object.h"
#include "frame/session.h"

namespace vestra::host {

class HostObject : public com::Object {
public:
    HostObject(frame::Build build, std::filesystem::path component_folder,
               std::shared_ptr<platform::machine::Machine> machine = nullptr);

    std::string_view class_name() const override { return "host"; }
    const std::vector<com::MemberInfo>& members() const override;

protected:
    base::Variant call(const com::MemberInfo& member, std::vector<base::Variant>& args) override;
    std::string take_note() override { return session_.take_note(); }

private:
    frame::Session session_;
};

// The member list of a build, built once.
const std::vector<com::MemberInfo>& host_members(frame::Build build);

}  // namespace vestra::host
