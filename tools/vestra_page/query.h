#pragma once
// The query of a request to the receiving page, taken apart: it is outside input.
#include <string>
#include <string_view>
#include <vector>

namespace vestra::tools::page {

// "%hh" escapes decoded; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view raw);

// The raw value after "vestrahost=": the master sends the fields unescaped, so an
// "&" inside one belongs to the value, which runs to the end of the query.
std::string raw_vestrahost(std::string_view query);

// The raw value's fields between "_" (always at least one), each then decoded: an
// escaped "%5F" is a "_" inside a field. Splitting after decoding would part a
// field at every "_" it holds.
std::vector<std::string> decoded_fields(std::string_view raw_value);

}  // namespace vestra::tools::page
