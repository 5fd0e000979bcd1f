#pragma once
// The master's forward channel: the operation goes as one GET to the receiving
// page of the controlled server, and its answer text is the result.
#include <span>
#include <string>
#include <string_view>

#include "base/variant.h"
#include "frame/session.h"

namespace vestra::frame {

using base::Variant;

// The page name of a member: its declared name, except AddDomain -> "adddomain".
std::string page_name(std::string_view member);
// "http://" bkwebip ":" bkport "/" page "." webfiletype "?vestrahost=" fields, the
// own arguments' text forms, the request token and the access digest joined by "_".
// Each field is its ANSI bytes with "_", "%", "#", "+", "?", blanks, control bytes
// and bytes over 127 percent-escaped: a page that splits the raw value at "_" and
// then decodes each field gets every argument back whole, "_" included; one that
// decodes first and then splits sees an argument's "_" as a field boundary.
std::string forwarded_url(Session& session, std::string_view member, std::span<const Variant> own,
                          std::span<const Variant> frame);
// A field's ANSI bytes as they go into the URL (escaped as above).
std::string escaped_field(std::string_view ansi);
// Sends it, waiting up to the machine's forward_wait_seconds, and returns the
// answer text. The empty text with a note for the caller when the request failed,
// timed out or was not sent (an argument that the code page cannot carry, named
// by `params`, the member's parameter names); the answer text with a note when
// the page refused the request (400, 414, 431, 503). An error raised on the
// controlled server (frame/raised_error.h) is raised here as base::Error.
Variant forward(Session& session, std::string_view member, std::span<const Variant> own,
                std::span<const Variant> frame, std::span<const std::string_view> params = {});

// The access digest of a password: MD5 text of the access salt followed by it.
std::string access_digest(Session& session, std::string_view password);

}  // namespace vestra::frame
