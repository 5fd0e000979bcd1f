/*
 * Tests the WMI layer of a temporary machine: which winmgmts monikers connect and which fail, and
 * with what error. It also covers how object paths are parsed and written back, the classes whose
 * values come from machine settings, the subset of WQL the query engine accepts, property access
 * through invoke, writing quota state back with put, and fault rules on connect, query and Put_.
 * The fixture fixes the time zone before the machine starts and stores a boot time, the free
 * memory and the computer name, so dates and figures are predictable. error_of gives the number of
 * a thrown base::Error, or 0 when the step succeeds.
 */
#include "platform/wmi/wmi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "platform/machine/clock.h"
#include "platform/machine/fault_rules.h"
#include "support/temp_machine.h"

namespace vestra::platform::wmi {
namespace {

// Other exception types are not caught and so fail the test.
int32_t error_of(const std::function<void()>& step) {
    try {
        step();
    } catch (const base::Error& e) {
        return e.number();
    }
    return 0;
}

class Wmi : public testing::TempMachine {
protected:
    // TZ is set and tzset called before the machine and parse_moment run, so the boot moment is
    // read as local time. Under POSIX rules "CST-8" is eight hours east of UTC, which is why the
    // boot time prints with +480 minutes.
    void SetUp() override {
        // China Standard Time, without daylight saving: offsets are fixed.
        setenv("TZ", "CST-8", 1);
        tzset();
        TempMachine::SetUp();
        machine->set_setting("computer_name", "WEBHOST01");
        // parse_moment returns an optional that is dereferenced here; the number it gives is
        // stored as the boot_time setting's text.
        boot = *machine::parse_moment("2024-05-01 10:59:00");
        machine->set_setting("boot_time", std::to_string(boot));
        machine->set_setting("free_memory_mb", "1234");
    }

    int64_t boot = 0;
};

TEST_F(Wmi, MonikersOfThisComputerBind) {
    // Every local form must both connect and answer a query: the dot, localhost, the computer name
    // in any case, forward slashes, a namespace in any case or none at all.
    for (const char* moniker :
         {"winmgmts:", "winmgmts:{impersonationLevel=impersonate}", "WINMGMTS:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2",
          "winmgmts:\\\\WEBHOST01\\root\\cimv2", "winmgmts:\\\\webhost01\\ROOT\\CIMV2", "winmgmts://./root/cimv2",
          "winmgmts:\\\\localhost\\root\\cimv2", "winmgmts:root\\cimv2", "winmgmts:\\\\."}) {
        EXPECT_EQ(error_of([&] { connect(*machine, moniker).instances_of("Win32_OperatingSystem"); }), 0) << moniker;
    }
}

TEST_F(Wmi, MonikersThatNameSomethingElseFail) {
    // Other hosts and an empty computer name give server_unavailable. A namespace other than
    // root\cimv2 gives invalid_namespace, while a misspelt scheme, an unclosed brace or a missing
    // "!" after the braces gives moniker_syntax.
    const struct {
        const char* moniker;
        int32_t error;
    } cases[] = {
        {"winmgmts:\\\\OTHERHOST\\root\\cimv2", errors::server_unavailable},
        {"winmgmts://10.0.0.9/root/cimv2", errors::server_unavailable},
        {"winmgmts:\\\\\\root\\cimv2", errors::server_unavailable},  // an empty computer name
        {"winmgmts:\\\\.\\root\\default", errors::invalid_namespace},
        {"winmgmts:{impersonationLevel=impersonate}!root\\wmi", errors::invalid_namespace},
        {"winmgmt:", errors::moniker_syntax},
        {"winmgmts:{impersonationLevel=impersonate", errors::moniker_syntax},
        {"winmgmts:{impersonationLevel=impersonate}\\\\.\\root\\cimv2", errors::moniker_syntax},
        {"winmgmts:Win32_OperatingSystem=@", errors::invalid_parameter},  // an object, not a namespace
    };
    for (const auto& c : cases) EXPECT_EQ(error_of([&] { connect(*machine, c.moniker); }), c.error) << c.moniker;
}

TEST(ObjectPath, ParsesWmiEscapesAndWritesThemBack) {
    const auto path = ObjectPath::parse(R"(Win32_Directory.Name='c:\\www\\it\'s')");
    EXPECT_EQ(path.class_name, "Win32_Directory");
    EXPECT_EQ(base::to_text(path.key("NAME")), R"(c:\www\it's)");
    EXPECT_EQ(path.text(), R"(Win32_Directory.Name='c:\\www\\it\'s')");
    EXPECT_EQ(ObjectPath::parse(path.text()).keys, path.keys);

    // Double quotes are accepted as well, and an unquoted whole number that fits becomes an
    // int32_t variant.
    const auto two = ObjectPath::parse(R"(Win32_ACE.Sid="S-1-5",Mask=2032127)");
    ASSERT_EQ(two.keys.size(), 2u);
    EXPECT_EQ(two.keys[1].second, base::Variant(int32_t{2032127}));
    EXPECT_TRUE(ObjectPath::parse("Win32_PerfRawData_PerfOS_Memory=@").keys.empty());
    // A large or fractional number key reads back from the written form.
    const auto number = ObjectPath::parse("C.N=11111111111111111111.9,M=0.5");
    EXPECT_EQ(ObjectPath::parse(number.text()).keys, number.keys);

    // The refused inputs include an empty class, a backslash not followed by an escapable
    // character, an unclosed quote, a missing value, trailing text, text after "@" and a space in
    // place of the dot.
    for (const char* bad : {"", ".Name='x'", R"(C.Name='c:\www')", "C.Name='open", "C.Name=", "C.Name='x' y",
                            "C=@x", "C Name='x'"})
        EXPECT_EQ(error_of([&] { ObjectPath::parse(bad); }), errors::invalid_object_path) << bad;
}

TEST_F(Wmi, OperatingSystemAndMemoryFigures) {
    auto wmi = connect(*machine, "winmgmts:");
    // The class name is matched without case.
    const auto os = wmi.instances_of("win32_operatingsystem");
    ASSERT_EQ(os.size(), 1u);
    EXPECT_EQ(base::to_text(os[0]->get("Caption")), "Microsoft(R) Windows(R) Server 2003, Enterprise Edition");
    EXPECT_EQ(base::to_text(os[0]->get("LastBootUpTime")), "20240501105900.000000+480");
    EXPECT_EQ(base::to_text(os[0]->get("CSName")), "WEBHOST01");

    const auto memory = wmi.exec_query("Select * From Win32_PerfRawData_PerfOS_Memory");
    ASSERT_EQ(memory.size(), 1u);
    EXPECT_EQ(memory[0]->get("AvailableMBytes"), base::Variant("1234"));
    // Both figures are text: 1234 MB × 1024 = 1263616 KB.
    EXPECT_EQ(memory[0]->get("AvailableKBytes"), base::Variant("1263616"));
}

TEST_F(Wmi, DateTimeTextCarriesTheLocalOffset) {
    // The offset is written in minutes: +8 h is 08:00 and +480, EST+5 gives 19:00 on the previous
    // day and -300, and 86399 seconds under UTC is 23:59:59. The SetUp of each Wmi test sets TZ
    // again, so these changes do not reach the next test.
    EXPECT_EQ(datetime_text(0), "19700101080000.000000+480");
    setenv("TZ", "EST+5", 1);
    tzset();
    EXPECT_EQ(datetime_text(0), "19691231190000.000000-300");
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(datetime_text(86399), "19700101235959.000000+000");
}

TEST_F(Wmi, SelectFiltersAndProjects) {
    auto wmi = connect(*machine, "winmgmts:");
    const struct {
        const char* wql;
        size_t count;
    } cases[] = {
        {"Select * from Win32_OperatingSystem", 1},
        {"SELECT * FROM Win32_OperatingSystem WHERE CSName = 'webhost01'", 1},
        {"select * from Win32_OperatingSystem where CSName='OTHER'", 0},
        {"Select * from Win32_OperatingSystem Where CSName <> 'OTHER'", 1},
        {"Select * from Win32_OperatingSystem Where Primary=TRUE", 1},
        {"Select * from Win32_OperatingSystem Where Primary = FALSE", 0},
        {"Select * from Win32_OperatingSystem Where Primary = TRUE And CSName = 'x'", 0},
        {"Select * from Win32_PerfRawData_PerfOS_Memory Where AvailableMbytes = 1234", 1},
    };
    // Keywords and property names ignore case, as does the string comparison, since 'webhost01'
    // matches WEBHOST01. The number 1234 matches AvailableMBytes even though that value is held as
    // text.
    for (const auto& c : cases) EXPECT_EQ(wmi.exec_query(c.wql).size(), c.count) << c.wql;

    const auto projected = wmi.exec_query("Select Caption from Win32_OperatingSystem");
    ASSERT_EQ(projected.size(), 1u);
    EXPECT_TRUE(projected[0]->has("Caption"));
    EXPECT_TRUE(projected[0]->has("Name"));  // the key stays, so the path does
    EXPECT_FALSE(projected[0]->has("LastBootUpTime"));
    // A property left out by the projection is absent from the instance, so get fails with
    // not_found instead of returning null.
    EXPECT_EQ(error_of([&] { projected[0]->get("LastBootUpTime"); }), errors::not_found);
}

TEST_F(Wmi, QueriesForWhatIsNotThereFail) {
    auto wmi = connect(*machine, "winmgmts:");
    const struct {
        const char* wql;
        int32_t error;
    } cases[] = {
        {"Select * from Win32_NoSuchClass", errors::invalid_class},
        {"Select * Win32_OperatingSystem", errors::invalid_query},
        {"Select * from Win32_OperatingSystem Where", errors::invalid_query},
        {"Select * from Win32_OperatingSystem Where NoSuch = 'x'", errors::invalid_query},
        {"Select * from Win32_OperatingSystem Where CSName > 'x'", errors::invalid_query},
        {"Select * from Win32_OperatingSystem Where CSName = 'x' Or CSName = 'y'", errors::invalid_query},
        {R"(Select * from Win32_OperatingSystem Where CSName = 'c:\x')", errors::invalid_query},
        {"Delete from Win32_OperatingSystem", errors::invalid_query},
        {"Associators of Win32_OperatingSystem", errors::invalid_query},
        {"Associators of {Win32_OperatingSystem=@} Where AssocClass = Win32_NoSuch", errors::invalid_class},
        {"Associators of {Win32_OperatingSystem=@} Where Colour = red", errors::invalid_query},
    };
    // Unknown classes give invalid_class, including one named in AssocClass; every other
    // unsupported form gives invalid_query, among them Or, >, an unescaped backslash, Delete and
    // Associators without braces.
    for (const auto& c : cases) EXPECT_EQ(error_of([&] { wmi.exec_query(c.wql); }), c.error) << c.wql;
    EXPECT_EQ(error_of([&] { wmi.instances_of("Win32_NoSuchClass"); }), errors::invalid_class);
    EXPECT_EQ(error_of([&] { wmi.exec_method("Win32_OperatingSystem=@", "Reboot"); }), errors::invalid_method);
}

TEST_F(Wmi, ObjectsByPath) {
    auto wmi = connect(*machine, "winmgmts:");
    const std::string name = base::to_text(wmi.instances_of("Win32_OperatingSystem")[0]->get("Name"));
    const ObjectPath path{"Win32_OperatingSystem", {{"Name", base::Variant(name)}}};
    // get returns an object whose own path writes back to the same text that was asked for.
    EXPECT_EQ(wmi.get(path.text())->path().text(), path.text());
    EXPECT_EQ(error_of([&] { wmi.get("Win32_OperatingSystem.Name='other'"); }), errors::not_found);
    // "!" separates the security part from the namespace, and ":" separates the namespace from the
    // object path.
    EXPECT_TRUE(get_object(*machine, "winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2:"
                                     "Win32_PerfRawData_PerfOS_Memory=@")
                    ->has("AvailableMbytes"));
    EXPECT_EQ(base::to_text(get_object(*machine, "winmgmts:" + path.text())->get("CSName")), "WEBHOST01");
    // A moniker naming only a namespace is no object, so get_object fails with invalid_parameter.
    EXPECT_EQ(error_of([&] { get_object(*machine, "winmgmts:\\\\.\\root\\cimv2"); }), errors::invalid_parameter);
}

TEST_F(Wmi, InstancesAreObjectsWithTheirPropertiesAsMembers) {
    auto os = connect(*machine, "winmgmts:").instances_of("Win32_OperatingSystem")[0];
    std::vector<base::Variant> none;
    // invoke finds properties without regard to case, and a property_put changes the value that
    // get then returns.
    EXPECT_EQ(base::to_text(os->invoke("caption", none).value), "Microsoft(R) Windows(R) Server 2003, Enterprise Edition");
    std::vector<base::Variant> value{base::Variant("changed")};
    ASSERT_TRUE(os->invoke("Caption", value, com::MemberKind::property_put).ok());
    EXPECT_EQ(os->get("CAPTION"), base::Variant("changed"));
    // The test expects an unknown member to come back as a result that is not ok, rather than as a
    // thrown error.
    EXPECT_FALSE(os->invoke("NoSuch", none).ok());
}

TEST_F(Wmi, FaultRulesFailConnectAndQuery) {
    // The rule matches queries on classes starting with Win32_PerfRawData, so the
    // Win32_OperatingSystem instances further down are still returned.
    machine::add_fault_rule(machine->store(), {0, "wmi", "query", "Win32_PerfRawData*", static_cast<int32_t>(0x80041013), "access denied"});
    auto wmi = connect(*machine, "winmgmts:");
    EXPECT_EQ(error_of([&] { wmi.exec_query("Select * from Win32_PerfRawData_PerfOS_Memory"); }),
              static_cast<int32_t>(0x80041013));
    EXPECT_EQ(wmi.instances_of("Win32_OperatingSystem").size(), 1u);
    // Added after the first connect, this rule makes only later connects fail.
    machine::add_fault_rule(machine->store(), {0, "wmi", "connect", "*", static_cast<int32_t>(0x80041003), "access denied"});
    EXPECT_EQ(error_of([&] { connect(*machine, "winmgmts:"); }), static_cast<int32_t>(0x80041003));
}

TEST_F(Wmi, AdapterAddressesComeFromTheSetting) {
    auto services = connect(*machine, "winmgmts:\\\\.\\root\\cimv2");
    const char* wql = "Select IPAddress from Win32_NetworkAdapterConfiguration Where IPEnabled=TRUE";
    auto adapters = services.exec_query(wql);
    ASSERT_EQ(adapters.size(), 1u);
    // With no ip_addresses setting, the adapter's IPAddress is null.
    EXPECT_TRUE(adapters[0]->get("IPAddress").is_null());
    machine->set_setting("ip_addresses", "192.168.1.5,10.0.0.2");
    // Re-running the query reads the setting again; the comma list becomes an array in its
    // original order.
    adapters = services.exec_query(wql);
    EXPECT_EQ(adapters[0]->get("IPAddress"), Variant(base::Array{Variant("192.168.1.5"), Variant("10.0.0.2")}));
}

TEST_F(Wmi, PutWritesTheQuotaStateOfTheVolumeItNames) {
    machine->add_drive('d');
    auto services = connect(*machine, "winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2");
    // The closing backslash doubled, as a WQL text needs it.
    auto found = services.exec_query("Select * from Win32_QuotaSetting Where VolumePath = 'D:\\\\'");
    ASSERT_EQ(found.size(), 1u);
    // State is set as an int16_t; put writes it to the store, so reading D: back gives 2 while C:
    // keeps 0.
    found[0]->set("State", int16_t{2});
    services.put(*found[0]);
    EXPECT_EQ(base::to_text(services.get("Win32_QuotaSetting.VolumePath='D:\\\\'")->get("State")), "2");
    EXPECT_EQ(base::to_text(services.get("Win32_QuotaSetting.VolumePath='C:\\\\'")->get("State")), "0");

    // A state of 3 is refused with invalid_parameter. The VolumePath below is a property value,
    // not WQL text, so its backslash is single; no such volume exists, which gives not_found.
    found[0]->set("State", int32_t{3});
    EXPECT_EQ(error_of([&] { services.put(*found[0]); }), errors::invalid_parameter);
    found[0]->set("VolumePath", "Q:\\");
    found[0]->set("State", int32_t{0});
    EXPECT_EQ(error_of([&] { services.put(*found[0]); }), errors::not_found);
    // put accepts only classes that support writing; the operating system gives not_supported.
    EXPECT_EQ(error_of([&] { services.put(*services.exec_query("Select * from Win32_OperatingSystem")[0]); }),
              errors::not_supported);
    // The Put_ rule takes effect even though the instance would otherwise be saved.
    machine::add_fault_rule(machine->store(), {0, "wmi", "Put_", "Win32_QuotaSetting*", 5, "refused"});
    EXPECT_EQ(error_of([&] { services.put(*services.exec_query("Select * from Win32_QuotaSetting")[0]); }), 5);
}

}  // namespace
}  // namespace vestra::platform::wmi
