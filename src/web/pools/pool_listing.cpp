// listapppool: one record per pool, in the metabase's order.
#include "base/pending_error.h"
#include "platform/metabase/metabase.h"
#include "frame/bodies.h"
#include "web/pools/pool_node.h"

namespace vestra::web::pools {
namespace {

using base::Variant;
using frame::CallContext;
using platform::metabase::bind;
using platform::metabase::ChildRead;

// The properties a record shows, read with the pools in one go.
enum Field : size_t { restart_times, cpu_action, identity_type, pool_state, cpu_limit, cpu_reset, wam_user };
const std::vector<std::string_view> kFieldProperties = {
    "PeriodicRestartSchedule", "CPUAction", "AppPoolIdentityType", "AppPoolState",
    "CPULimit", "CPUResetInterval", "WAMUserName",
};

// Each time followed by "|", or "-1" when there is none or they cannot be read.
std::string restart_field(const ChildRead& pool, base::PendingError& error) {
    std::string field;
    error.attempt([&] {
        for (const std::string& time : pool.get(restart_times).list()) field += time + "|";
    });
    return field.empty() ? "-1" : field;
}

std::optional<int32_t> number_property(const ChildRead& pool, base::PendingError& error, Field field) {
    std::optional<int32_t> value;
    error.attempt([&] { value = pool.get(field).number(); });
    return value;
}

std::string action_field(std::optional<int32_t> action) { return action == 0 ? "无操作" : "强制关闭"; }

std::string identity_field(std::optional<int32_t> type) {
    if (type == 0) return "本地系统";
    if (type == 1) return "本地服务";
    if (type == 2) return "网络服务";
    return "自定义配置";
}

// Only a running pool counts as started; starting and stopping pools read "0".
std::string state_field(std::optional<int32_t> state) { return state == 2 ? "1" : "0"; }

// CPULimit is kept in thousandths of a percent: 500 reads "0.5", 30000 "30".
std::string percent_text(int32_t limit) { return base::to_text(Variant(limit / 1000.0)); }

// The record of one pool, or nothing when one of its last four fields cannot be read.
std::optional<std::string> pool_record(const ChildRead& pool) {
    base::PendingError error;
    const std::string times = restart_field(pool, error);
    const std::string action = action_field(number_property(pool, error, cpu_action));
    const std::string identity = identity_field(number_property(pool, error, identity_type));
    const std::string state = state_field(number_property(pool, error, pool_state));
    error.clear();
    std::string record;
    const bool read = error.attempt([&] {
        record = ";" + pool.node.name() + "," + percent_text(pool.get(cpu_limit).number()) + "," +
                 std::to_string(pool.get(cpu_reset).number()) + "," + action + "," + identity + "," +
                 pool.get(wam_user).text() + "," + state + "," + times;
    });
    if (!read) return std::nullopt;
    return record;
}

Variant listapppool(CallContext& call) {
    base::PendingError error;
    std::vector<ChildRead> pools;
    // The records read one state of the store (and its fault rules once), taken
    // after the bind has brought the store's tables up to date.
    std::optional<platform::machine::Store::Reading> reading;
    error.attempt([&] {
        auto service = bind(call.machine(), kAppPools);
        reading.emplace(call.machine().store());
        pools = service.children_with(kFieldProperties);
    });
    std::string list;
    for (const ChildRead& pool : pools)
        if (const auto record = pool_record(pool)) list += *record;
    if (list.empty()) return Variant();
    return Variant(list);
}

}  // namespace

VESTRA_BODY(listapppool);

}  // namespace vestra::web::pools
