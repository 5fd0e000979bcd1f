#pragma once
// A controlled server for benchmarks: its own machine with vestra_c registered
// from a component folder whose access file lets any master in with the password
// `password`, served by vestra-page on a free loopback port.
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "bench/support/scratch_dir.h"
#include "frame/access_file.h"
#include "frame/md5/md5.h"
#include "support/child.h"

namespace vestra::bench {

class ControlledPage {
public:
    static constexpr std::string_view password = "pw";

    ControlledPage() : scratch_("vestra-bench-page-") {
        const std::filesystem::path machine = scratch_.path() / "machine";
        const std::filesystem::path component = scratch_.path() / "controlled";
        std::filesystem::create_directories(component);
        std::filesystem::copy_file(std::filesystem::path(VESTRA_COMPONENT_BUILD_DIR) / "vestra_c.so",
                                   component / "vestra_c.so");
        const std::vector<std::string> env{"VESTRA_MACHINE=" + machine.string()};
        must(testing::run_tool({bin("vestra-machine"), "init", machine.string()}));
        must(testing::run_tool({bin("vestractl"), "--register", (component / "vestra_c.so").string()}, env));
        frame::md5::Md5 md5;
        digest_ = frame::access_digest(md5, password, base::kDefaultCodePage);
        std::ofstream(component / "pi_config.ini") << "&" << digest_ << "&All_IP";
        // Its request log goes to a file, as a page's would.
        page_ = std::make_unique<testing::Background>(
            std::vector<std::string>{bin("vestra-page"), "--listen", "127.0.0.1:0"}, env,
            (scratch_.path() / "page.log").string());
        const std::string& line = page_->first_line();
        if (line.rfind("listening ", 0) != 0) throw std::runtime_error("vestra-page did not start: " + line);
        port_ = line.substr(line.rfind(':') + 1);
    }

    const std::filesystem::path& dir() const { return scratch_.path(); }
    const std::string& port() const { return port_; }
    int page_pid() const { return page_->pid(); }
    // The access digest the page expects as the last field.
    const std::string& digest() const { return digest_; }
    // "http://127.0.0.1:PORT" followed by `target`.
    std::string url(std::string_view target) const { return "http://127.0.0.1:" + port_ + std::string(target); }

private:
    static std::string bin(const char* tool) { return std::string(VESTRA_BIN_DIR) + "/" + tool; }
    static void must(const testing::Finished& f) {
        if (f.status != 0) throw std::runtime_error("setting up the controlled server failed: " + f.err);
    }

    ScratchDir scratch_;
    std::string digest_;
    std::string port_;
    std::unique_ptr<testing::Background> page_;  // stopped before the folder goes
};

}  // namespace vestra::bench
