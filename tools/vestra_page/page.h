#pragma once
// What the receiving page answers to one request target.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::tools::page {

struct Answer {
    int status = 200;
    std::string body;
    std::string content_type = "text/html";
    // For the request log, never the result's text: the number of a numeric
    // result, "text" or "list", "error:<number>" for a raised error, "-" when no
    // member was called.
    std::string outcome = "-";
    // The number of a raised error (frame/raised_error.h).
    std::optional<int32_t> raised;
};

// `target` is the raw request target ("/iisstate.asp?vestrahost=5_1_tok_digest"),
// `peer` the TCP peer's address, the only source of serverip.
Answer answer(std::string_view target, const std::string& peer);

// Makes the page's class once on the process's machine; raises base::Error when it
// cannot (no machine, vestra_c not registered, a module that does not load).
void make_controlled_object();

}  // namespace vestra::tools::page
