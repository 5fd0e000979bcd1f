/*
 * Tests the com Object base through Sample, which declares its members with their kinds and
 * argument counts and answers them in call. invoke finds a member without regard to case, checks
 * the argument count, and gives call Empty values for missing optional arguments. Arguments that
 * call changes are written back to the caller, and errors thrown in call come back as CallResult
 * errors. Sample's EventSource lets the tests see a raised event reach a connected handler, and
 * stop reaching it once disconnected.
 */
#include <gtest/gtest.h>

#include "com/events.h"
#include "com/object.h"

namespace vestra::com {
namespace {

class Sample : public Object {
public:
    std::string_view class_name() const override { return "sample"; }
    const std::vector<MemberInfo>& members() const override {
        // The two numbers are the least and most arguments accepted, so Optional takes one to
        // three.
        static const std::vector<MemberInfo> list = {
            {"Twice", MemberKind::method, 1, 1, false, {}},
            {"Fail", MemberKind::method, 0, 0, false, {}},
            {"Value", MemberKind::property_get, 0, 0, false, {}},
            {"Optional", MemberKind::method, 1, 3, false, {}},
        };
        return list;
    }
    EventSource* events() override { return &events_; }

protected:
    Variant call(const MemberInfo& member, std::vector<Variant>& args) override {
        if (member.name == "Twice") {
            // The change to args[0] is what the caller sees back through invoke's argument list.
            args[0] = Variant(base::to_text(args[0]) + base::to_text(args[0]));
            std::vector<Variant> event_args{args[0]};
            events_.raise("Doubled", event_args);
            return args[0];
        }
        if (member.name == "Fail") throw base::Error(-5, "it failed");
        if (member.name == "Optional") {
            if (base::to_text(args[0]) == "fail") throw base::Error(-6, "optional failed");
            // Counts how many of the two optional slots arrived Empty: with one argument given
            // both are, so the answer is 2.
            return Variant(static_cast<int32_t>(args[1].is_empty() + args[2].is_empty()));
        }
        return Variant("v");
    }

private:
    EventSource events_;
};

TEST(Object, MembersAreFoundWithoutRegardToCaseAndWriteBack) {
    Sample s;
    std::vector<Variant> args{Variant("ab")};
    const CallResult r = s.invoke("tWiCe", args);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(base::to_text(r.value), "abab");
    EXPECT_EQ(base::to_text(args[0]), "abab");
    std::vector<Variant> none;
    EXPECT_EQ(base::to_text(s.invoke("value", none).value), "v");
}

TEST(Object, ErrorsComeBackAsResults) {
    Sample s;
    std::vector<Variant> none;
    const CallResult failed = s.invoke("Fail", none);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->number(), -5);
    EXPECT_EQ(failed.error->description(), "it failed");
    EXPECT_EQ(s.invoke("Missing", none).error->number(), base::errors::unknown_name);
    // Twice requires one argument, so invoke refuses a call without arguments before call runs.
    EXPECT_EQ(s.invoke("Twice", none).error->number(), base::errors::bad_param_count);
}

TEST(Object, MissingOptionalArgumentsAreEmpty) {
    Sample s;
    std::vector<Variant> args{Variant("x")};
    EXPECT_EQ(base::to_text(s.invoke("Optional", args).value), "2");
    // The Empty padding is not written back: the caller's list stays one long.
    EXPECT_EQ(args.size(), 1u);
    std::vector<Variant> failing{Variant("fail")};
    EXPECT_FALSE(s.invoke("Optional", failing).ok());
    EXPECT_EQ(failing.size(), 1u) << "a raised error leaves the caller's list as it was";
}

TEST(Object, EventsReachAttachedHandlersUntilDetached) {
    Sample s;
    std::vector<std::string> seen;
    // disconnect takes the cookie that connect returned. After it, the second Twice raises to no
    // handler, so only one entry is seen.
    const int cookie = s.events()->connect(
        [&](std::string_view name, std::vector<Variant>& args) { seen.push_back(std::string(name) + ":" + base::to_text(args[0])); });
    std::vector<Variant> args{Variant("z")};
    s.invoke("Twice", args);
    s.events()->disconnect(cookie);
    s.invoke("Twice", args);
    EXPECT_EQ(seen, std::vector<std::string>{"Doubled:zz"});
}

}  // namespace
}  // namespace vestra::com
