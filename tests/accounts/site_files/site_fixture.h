#pragma once
// A machine with site 1 at D:\www\web and site 2 beside it at D:\www\web2.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_machine.h"

namespace vestra::testing {

class SiteFixture : public TempMachine {
public:
    static std::string bytes_of(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

protected:
    void SetUp() override {
        TempMachine::SetUp();
        www = dir / "machine" / "drives" / "d" / "www";
        web = www / "web";
        web2 = www / "web2";
        std::filesystem::create_directories(web);
        std::filesystem::create_directories(web2);
        add_site("1", "D:\\www\\web");
        add_site("2", "D:\\www\\web2");
    }

    // The text form of a member's result; each argument passed as text, as the
    // forward channel does.
    std::string run(std::string_view member, const std::vector<std::string>& args) {
        std::vector<base::Variant> values(args.begin(), args.end());
        return text_of(call(member, std::move(values)));
    }

    static void put(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::filesystem::path www, web, web2;
};

}  // namespace vestra::testing
