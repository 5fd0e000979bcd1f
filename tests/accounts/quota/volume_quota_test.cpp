// disknum, disknumedit and disknumdel over the volume quota control, and the
// quota state readable through WMI.
#include "platform/machine/fault_rules.h"
#include "platform/quota/volume_quota.h"
#include "platform/winnt/account_store.h"
#include "platform/wmi/wmi.h"
#include "support/temp_machine.h"

namespace vestra::accounts::quota {
namespace {

namespace stdfs = std::filesystem;
namespace vq = platform::quota;
using base::Variant;

// Fixture that adds drive D and the account alice before each test, so quota entries are always
// made on D. entries() reads the volume's quota records straight from the platform layer, so
// assertions see the volume's state rather than a member's answer. error_of() turns a call into 0
// on success or the error's number, so a failure can be compared directly against an expected
// code.
class VolumeQuotas : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        machine->add_drive('d');
        platform::winnt::insert_user(*machine, "alice", "", "", platform::winnt::kNewUserFlags);
    }

    std::vector<vq::QuotaEntry> entries() { return vq::volume_quota_entries(*machine, 'd'); }
    int32_t error_of(std::string_view member, std::vector<Variant> args) {
        const auto result = call(member, args);
        return result.ok() ? 0 : result.error->number();
    }
};

TEST_F(VolumeQuotas, LimitAndWarningLevelAreSetTogether) {
    // The account name is matched without regard to case ("ALICE" finds alice), and "50" passed as
    // text counts as megabytes: 50 * 1048576 = 52428800 bytes.
    EXPECT_EQ(testing::text_of(call("disknum", {"ALICE", "d:\\web", "50"})), "1");
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].limit, 50 * 1048576);
    // The warning threshold is written with the same value as the limit.
    EXPECT_EQ(entries()[0].threshold, 50 * 1048576);
    // The path only picks the volume: "D:\other" and "d:\web" both reach drive D, and a double
    // 60.0 is accepted as well as text.
    EXPECT_EQ(testing::text_of(call("disknum", {"alice", "D:\\other", 60.0})), "1");  // an entry there: changed
    EXPECT_EQ(entries()[0].limit, 60 * 1048576);

    EXPECT_EQ(testing::text_of(call("disknumedit", {"alice", "D:\\", "0.5"})), "1");
    // Fractions of a megabyte are kept: 0.5 * 1048576 = 524288 bytes.
    EXPECT_EQ(entries()[0].limit, 524288);
    EXPECT_EQ(entries()[0].threshold, 524288);
    EXPECT_EQ(testing::text_of(call("disknumdel", {"alice", "D:\\web"})), "1");
    // disknumdel removes the whole entry rather than resetting its limit.
    EXPECT_TRUE(entries().empty());
}

TEST_F(VolumeQuotas, FailuresReachTheCallerAtTheirStep) {
    // The account lookup comes first, so an unknown name fails before the path is looked at.
    EXPECT_EQ(error_of("disknum", {"nobody", "D:\\web", "5"}), vq::errors::none_mapped);
    EXPECT_EQ(error_of("disknum", {"alice", "Q:\\web", "5"}), vq::errors::path_not_found);
    // A path with no drive letter fails the same way as a missing drive.
    EXPECT_EQ(error_of("disknum", {"alice", "web", "5"}), vq::errors::path_not_found);
    // disknumedit and disknumdel need an existing entry for the account; the volume holds none
    // yet.
    EXPECT_EQ(error_of("disknumedit", {"alice", "D:\\web", "5"}), vq::errors::no_such_user);
    EXPECT_EQ(error_of("disknumdel", {"alice", "D:\\web"}), vq::errors::no_such_user);
    EXPECT_TRUE(entries().empty());

    // The entry made before the limit failed stays, without a limit.
    EXPECT_EQ(error_of("disknum", {"alice", "D:\\web", "lots"}), base::errors::type_mismatch);
    // "lots" fails the number conversion only after the entry step, so one entry for alice
    // remains.
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].limit, vq::kNoLimit);

    // A rule that makes writing the threshold for alice fail with number 5.
    platform::machine::add_fault_rule(machine->store(),
                                      {0, "quota", "QuotaThreshold", "alice", 5, "Access is denied."});
    EXPECT_EQ(error_of("disknumedit", {"alice", "D:\\web", "7"}), 5);
    // The limit is written before the threshold, so 7 * 1048576 = 7340032 is kept while the
    // threshold write fails and stays unset.
    EXPECT_EQ(entries()[0].limit, 7 * 1048576);
    EXPECT_EQ(entries()[0].threshold, vq::kNoLimit);
}

TEST_F(VolumeQuotas, BuiltInAndServiceAccountsGetNoEntryAndKeepTheirs) {
    // An entry for Administrator is made through DiskQuotaControl directly, without going through
    // the members.
    vq::DiskQuotaControl control(*machine);
    control.initialize("D:\\", true);
    control.add_user("Administrator");  // an entry the server's owner made
    for (const char* name : {"administrator", "Guest", "IUSR_ANY", "EasyMailSvc"}) {
        // Each of these names, including the lower-case administrator, is refused with 70 by all
        // three members.
        EXPECT_EQ(error_of("disknum", {name, "D:\\web", "5"}), 70) << name;
        EXPECT_EQ(error_of("disknumedit", {name, "D:\\web", "5"}), 70) << name;
        EXPECT_EQ(error_of("disknumdel", {name, "D:\\web"}), 70) << name;
    }
    // The entry made beforehand survives disknumdel and keeps no limit.
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].limit, vq::kNoLimit);
}

TEST_F(VolumeQuotas, TheVolumeStateIsReadThroughWmi) {
    vq::set_volume_quota_state(*machine, 'd', 2);
    auto wmi = platform::wmi::connect(*machine, "winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2");
    const auto settings = wmi.exec_query("Select * from Win32_QuotaSetting");
    // One Win32_QuotaSetting instance per volume, C: first with state 0.
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(base::to_text(settings[0]->get("VolumePath")), "C:\\");
    EXPECT_EQ(base::to_text(settings[0]->get("State")), "0");
    const auto d = wmi.exec_query("Select * from Win32_QuotaSetting Where VolumePath = 'D:\\\\'");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(base::to_text(d[0]->get("State")), "2");
}

}  // namespace
}  // namespace vestra::accounts::quota
