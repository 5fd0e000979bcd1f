// hostipsec: admit or refuse by default, with the list of exceptions.
#include "platform/machine/fault_rules.h"
#include "platform/metabase/metabase.h"
#include "support/temp_machine.h"

namespace vestra::testing {
namespace {

namespace metabase = platform::metabase;
using base::Variant;
using metabase::IpSecurity;

// Fixture in which site 7's ROOT node starts each test holding kBefore; set_security puts the
// value and calls set_info before hostipsec reads it.
class IpRestrictions : public TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        add_site("7", "C:\\www\\a\\web");
        set_security("7/ROOT", kBefore);
    }
    metabase::Node node(const std::string& path) { return metabase::bind(*machine, "IIS://127.0.0.1/W3SVC/" + path); }
    IpSecurity security(const std::string& path) { return node(path).get("IPSecurity").ip_security(); }
    void set_security(const std::string& path, const IpSecurity& value) {
        auto n = node(path);
        n.put("IPSecurity", value);
        n.set_info();
    }
    std::string hostipsec(const char* dirname, const char* ip, Variant secnum) {
        return text_of(call("hostipsec", {Variant("7"), Variant(dirname), Variant(ip), std::move(secnum)}));
    }
    const IpSecurity kBefore{true, {"9.9.9.9"}, {"8.8.8.8"}};
};

// Number 1 sets the flag true and replaces the first list, 0 sets it false and replaces the
// second, and anything else changes nothing yet answers 1. The text is split at each "|": the part
// after the last "|" is dropped, "a||" keeps an empty item, and "" yields none.
TEST_F(IpRestrictions, DefaultAndListByNumber) {
    const struct {
        const char* ip;
        Variant secnum;
        IpSecurity after;
    } cases[] = {
        {"1.2.3.4", Variant(int32_t{1}), {true, {"1.2.3.4"}, {"8.8.8.8"}}},
        {"", Variant(int32_t{0}), {false, {"9.9.9.9"}, {}}},
        {"1.1.1.1|2.2.2.0,255.255.255.0|tail", Variant("1"), {true, {"1.1.1.1", "2.2.2.0,255.255.255.0"}, {"8.8.8.8"}}},
        {"a||", Variant("0"), {false, {"9.9.9.9"}, {"a", ""}}},
        {"1.2.3.4|", Variant(int32_t{2}), kBefore},
        {"1.2.3.4", Variant("x"), kBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + " / " + base::to_text(c.secnum));
        // Reset, since the previous case changed the stored value.
        set_security("7/ROOT", kBefore);
        EXPECT_EQ(hostipsec("", c.ip, c.secnum), "1");
        EXPECT_EQ(security("7/ROOT"), c.after);
    }
}

TEST_F(IpRestrictions, AFolderStartsFromWhatItInherits) {
    EXPECT_EQ(hostipsec("sub", "5.5.5.5", Variant(int32_t{0})), "1");
    EXPECT_EQ(security("7/ROOT/sub"), (IpSecurity{false, {"9.9.9.9"}, {"5.5.5.5"}}));
    EXPECT_EQ(security("7/ROOT"), kBefore);
}

TEST_F(IpRestrictions, MissingSiteAndFailures) {
    // Site 8 was never added.
    EXPECT_EQ(text_of(call("hostipsec", {Variant("8"), Variant(""), Variant("1.2.3.4"), Variant("1")})), "-601100");
    // A failed read is not put back as an open default; a failed save keeps the old value.
    for (const char* operation : {"Get", "Put", "SetInfo"}) {
        SCOPED_TRACE(operation);
        // Fails the named operation on site 7's ROOT node; each of the three yields the same code.
        platform::machine::add_fault_rule(machine->store(), {0, "metabase", operation, "*/7/ROOT", -7, "x"});
        EXPECT_EQ(hostipsec("", "1.2.3.4", Variant(int32_t{0})), "-328525");
        platform::machine::clear_fault_rules(machine->store());
        EXPECT_EQ(security("7/ROOT"), kBefore);
    }
    // An existing folder node that cannot be made an application.
    node("7/ROOT").create("IIsWebVirtualDir", "sub").set_info();
    // A folder node that exists but fails to become an application gives that same code.
    platform::machine::add_fault_rule(machine->store(), {0, "metabase", "AppCreate", "*/7/ROOT/sub", -7, "x"});
    EXPECT_EQ(hostipsec("sub", "1.2.3.4", Variant(int32_t{0})), "-328525");
}

}  // namespace
}  // namespace vestra::testing
