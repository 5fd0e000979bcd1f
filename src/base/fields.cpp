/*
 * Splits text at every separator byte into views of the caller's text, so the text must outlive
 * the result; the piece after the last separator is always the final field.
 */
#include "base/fields.h"

namespace vestra::base {

std::vector<std::string_view> split_fields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        fields.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    fields.push_back(text);
    return fields;
}

}  // namespace vestra::base
