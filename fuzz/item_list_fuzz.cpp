// Item lists, any text: the items joined again, each with its "|", give the text
// up to its last "|"; no item holds a "|". Through a pool's restart times the list
// comes back in the pool's record, and a record of a text without "," or ";" splits
// into its fields again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/item_list.h"
#include "support/fuzz_machine.h"
#include "support/pieces.h"

namespace fz = vestra::fuzzing;
using vestra::base::Variant;

namespace {

constexpr std::string_view kPool = "DefaultAppPool";
constexpr size_t kPoolFields = 8;

// The part of the text that holds items: everything up to its last "|".
std::string_view items_part(std::string_view text) {
    const size_t last = text.rfind('|');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

void check_items(std::string_view text) {
    const auto items = vestra::base::item_list(text);
    std::string joined;
    for (const std::string& item : items) {
        if (item.find('|') != std::string::npos) std::abort();
        (joined += item) += '|';
    }
    if (joined != items_part(text)) std::abort();
    if (items.size() != static_cast<size_t>(std::count(text.begin(), text.end(), '|'))) std::abort();
}

// The pool's restart times as the pool listing gives them back.
void check_restart_times(std::string_view text) {
    auto& m = fz::fuzz_machine();
    if (m.call("appretime", {Variant(std::string(kPool)), Variant(std::string(text))}).value != Variant(int16_t{1}))
        std::abort();
    const std::string list = vestra::base::to_text(m.call("listapppool", {}).value);
    const std::string times = items_part(text).empty() ? "-1" : std::string(items_part(text));
    const std::string record_start = ";" + std::string(kPool) + ",";
    const size_t start = list.find(record_start);
    if (start == std::string::npos) std::abort();
    // A text without separators of its own leaves every record whole.
    if (text.find_first_of(",;") != std::string_view::npos) {
        if (list.find("," + times, start) == std::string::npos) std::abort();
        return;
    }
    for (const std::string_view record : fz::pieces(std::string_view(list).substr(1), ';')) {
        const auto fields = fz::pieces(record, ',');
        if (fields.size() != kPoolFields) std::abort();
        if (fields[0] == kPool && fields[kPoolFields - 1] != times) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_items(text);
    check_restart_times(text);
    return 0;
}
