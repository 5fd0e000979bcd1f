#pragma once
// What the receiving page answers to one request target.
#include <string>
#include <string_view>

namespace vestra::tools::page {

struct Answer {
    int status = 200;
    std::string body;
    std::string content_type = "text/html";
};

// `target` is the raw request target ("/iisstate.asp?vestrahost=5_1_tok_digest"),
// `peer` the TCP peer's address, the only source of serverip.
Answer answer(std::string_view target, const std::string& peer);

}  // namespace vestra::tools::page
