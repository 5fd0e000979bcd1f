/*
 * Opens or creates the machine's store under a root folder and runs every layer's migrations on
 * each open. Settings and fault rules are served from a snapshot that is read again only when the
 * store's change mark moves. A Machine can also run on a connection lent by another Machine, and
 * that loan shares ownership of the lender.
 */
#include "platform/machine/machine.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "base/codepage.h"
#include "base/error.h"
#include "platform/machine/fault_rules.h"
#include "platform/machine/settings.h"

namespace vestra::platform::machine {
namespace fs = std::filesystem;

void migrate_drives(Store& store);  // machine_drives.cpp

namespace {

constexpr const char* kStoreFile = "machine.db";

}  // namespace

fs::path Machine::default_root() {
    // An empty VESTRA_MACHINE counts as unset. Without HOME, the root falls under /root.
    if (const char* env = std::getenv("VESTRA_MACHINE"); env && *env) return env;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/root") / ".vestra" / "machine";
}

std::shared_ptr<Machine> Machine::open_default() { return open(default_root()); }

std::shared_ptr<Machine> Machine::open(const fs::path& root) {
    return std::make_shared<Machine>(root, false);
}

std::shared_ptr<Machine> Machine::create(const fs::path& root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) throw base::Error(base::errors::path_not_found, "cannot create " + root.string() + ": " + ec.message());
    // The mode gives the owner everything, the group read and search, and others nothing.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
    auto machine = std::make_shared<Machine>(root, true);
    // Settings are seeded only after the store exists, since they are written to it.
    seed_settings(*machine);
    return machine;
}

struct Machine::Snapshot {
    Store::ChangeMark mark;
    Settings settings;
    std::vector<FaultRule> fault_rules;
};

std::shared_ptr<void> Machine::lend_store(const std::shared_ptr<Machine>& machine) {
    // This is the aliasing constructor: the result points at the connection but owns the machine,
    // so the connection lives as long as any loan.
    return std::shared_ptr<void>(machine, machine->store_.connection());
}

std::shared_ptr<Machine> Machine::borrow(const fs::path& root, std::shared_ptr<void> store) {
    return std::make_shared<Machine>(root, std::move(store));
}

Machine::Machine(const fs::path& root, bool create) : root_(root), store_(root / kStoreFile, create) {
    // Every open runs the migrations, so the store has every table the layers read before any
    // call.
    migrate_layers();
}

// The lender may be another build: its layers are checked here as well.
Machine::Machine(const fs::path& root, std::shared_ptr<void> lent_store) : root_(root), store_(std::move(lent_store)) {
    migrate_layers();
}

void Machine::migrate_layers() {
    migrate_settings(store_);
    migrate_fault_rules(store_);
    migrate_drives(store_);
}

Machine::~Machine() = default;

const Machine::Snapshot& Machine::snapshot() const {
    const Store::ChangeMark mark = store_.change_mark();
    // snapshot_ is mutable so const readers can refresh it. The reference returned stays valid
    // only until a later call rebuilds it.
    if (!snapshot_ || snapshot_->mark != mark)
        snapshot_ = std::make_unique<Snapshot>(Snapshot{mark, read_settings(store_), list_fault_rules(store_)});
    return *snapshot_;
}

std::string Machine::setting(std::string_view key) const { return setting_or_default(snapshot().settings, key); }

int64_t Machine::count_setting(std::string_view key) const {
    return count_setting_or_default(snapshot().settings, key);
}

void Machine::set_setting(std::string_view key, std::string_view value) { write_setting(store_, key, value); }

int Machine::code_page() const {
    const std::string text = setting("code_page");
    // atoi gives 0 for text that is no number, so "abc", "0" and "-5" all fall back to the
    // default.
    const int cp = text.empty() ? 0 : std::atoi(text.c_str());
    return cp > 0 ? cp : base::kDefaultCodePage;
}

void Machine::check_fault(FaultPoint point, std::string_view target) {
    // The rule's number and description go into the error before any other call can rebuild the
    // snapshot.
    if (const FaultRule* rule = first_matching_fault(snapshot().fault_rules, point.layer(), point.operation(), target))
        throw base::Error(rule->number, rule->description);
}

}  // namespace vestra::platform::machine
