/*
 * Runs the controlled host's testconn against different contents of pi_config.ini in the component
 * folder to pin down who is admitted. Going by the cases, the file splits on &: field 1 must equal
 * the MD5 of the build salt plus the password, as md5::digest writes it, and field 2 is either
 * exactly All_IP or the MD5 of the caller's address, while field 0 and extra fields do not matter.
 * The caller sends the digest itself as its pass. Each case replaces the file before calling, and
 * nested calls through CallContext read it again with the frame's arguments.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "frame/call_context.h"
#include "frame/md5/md5.h"
#include "support/temp_machine.h"
#include "vestra_build_config.h"

namespace vestra::frame {
namespace {
using base::Variant;

class AccessCheck : public testing::TempMachine {
protected:
    void SetUp() override {
        TempMachine::SetUp();
        controlled = make_host(Build::controlled);
        md5::Md5 m;
        digest = md5::digest(m, std::string(VESTRA_ACCESS_SALT) + "secret");
        // The address field holds the MD5 of the master address text itself.
        master_digest = md5::digest(m, "10.0.0.9");
    }
    void write_access_file(const std::string& content) {
        std::ofstream(component / "pi_config.ini", std::ios::binary) << content;
    }
    std::string testconn(const std::string& ip, const std::string& pass) {
        std::vector<Variant> args{Variant(ip), Variant(pass)};
        return testing::text_of(controlled->invoke("testconn", args));
    }
    std::shared_ptr<host::HostObject> controlled;
    std::string digest, master_digest;
};

TEST_F(AccessCheck, FileDecidesWhoIsAdmitted) {
    // {D} is the right access digest, {d} the same in lower case, {M} the digest of
    // the master address 10.0.0.9.
    const struct {
        std::string file;  // "-" for no file
        std::string ip, pass;
        std::string result;
    } cases[] = {
        {"-", "10.0.0.9", "{D}", "-191092"},
        {"&{D}&All_IP", "10.0.0.9", "{D}", "1"},
        {"&{D}&All_IP", "1.1.1.1", "X", "-191083"},
        {"&{D}&all_ip", "10.0.0.9", "{D}", "-191085"},
        {"&{D}&{M}", "10.0.0.9", "{D}", "1"},
        {"&{D}&{M}", "10.0.0.8", "{D}", "-191085"},
        {"&{D}&All_IP\r\n", "10.0.0.9", "{D}", "-191085"},
        {"x&{D}&All_IP&more&fields", "10.0.0.9", "{D}", "1"},
        {"&{D}", "10.0.0.9", "X", "-191083"},
        {"&{D}", "10.0.0.9", "{D}", "error 9"},
        {"", "10.0.0.9", "", "error 9"},
        {"&&All_IP", "10.0.0.9", "", "-191083"},        // an empty digest admits nobody
        {"&{d}&All_IP", "10.0.0.9", "{d}", "-191083"},  // nor one that is not a digest text
        {"<folder>", "10.0.0.9", "{D}", "-191092"},       // no readable regular file is no access file
        {"<fifo>", "10.0.0.9", "{D}", "-191092"},
        {"<loop>", "10.0.0.9", "{D}", "-191092"},
        // Field 0 padded to a file of 64 KiB is read; one byte more is refused unread.
        {"<64 KiB>&{D}&All_IP", "10.0.0.9", "{D}", "1"},
        {"<64 KiB+1>&{D}&All_IP", "10.0.0.9", "{D}", "-191092"},
    };
    // Substitutes the placeholders, then pads: for <64 KiB> the marker becomes enough x's for a
    // file of exactly 65536 bytes, e.g. a 40-byte rest (& + 32-character digest + &All_IP) gets
    // 65496 x's, and <64 KiB+1> gets one more.
    auto fill = [&](std::string s) {
        std::string lower = digest;
        // The lower-case copy is refused in its case, so the real digest is not all lower case and
        // the comparison respects case.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"{D}", digest}, {"{d}", lower},
                                       {"{M}", master_digest}})
            for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
        for (const auto& [from, extra] : {std::pair<std::string, size_t>{"<64 KiB>", 0}, {"<64 KiB+1>", 1}})
            if (s.starts_with(from)) s.replace(0, from.size(), std::string(65536 + extra - (s.size() - from.size()), 'x'));
        return s;
    };
    for (const auto& c : cases) {
        // remove_all clears a file, folder or link left by the previous case, so the next special
        // entry can be made.
        std::filesystem::remove_all(component / "pi_config.ini");
        if (c.file == "<folder>") std::filesystem::create_directory(component / "pi_config.ini");
        else if (c.file == "<fifo>") ASSERT_EQ(::mkfifo((component / "pi_config.ini").c_str(), 0600), 0);
        else if (c.file == "<loop>") std::filesystem::create_symlink("pi_config.ini", component / "pi_config.ini");
        else if (c.file != "-") write_access_file(fill(c.file));
        // The pass goes through fill too, so {D} as a pass sends the digest.
        EXPECT_EQ(testconn(c.ip, fill(c.pass)), c.result) << "file '" << c.file << "' pass " << c.pass << " ip " << c.ip;
    }
}

TEST_F(AccessCheck, HelpersAndHostvalNeedNoAccessFile) {
    std::vector<Variant> args{Variant("abc")};
    // The helper answers without any access file, its MD5 in upper-case hex.
    EXPECT_EQ(testing::text_of(controlled->invoke("Md5_String_Calc", args)), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(AccessCheck, NestedCallsRepeatTheCheckWithTheSameFrameArguments) {
    Session session(Build::controlled, component, machine);
    CallContext call(session, {Variant("10.0.0.9"), Variant(digest)});
    std::vector<Variant> none;
    // With no file the check fails as an int32 answer; once admitted the answer is int16 1, so
    // type and value both differ.
    EXPECT_EQ(call.nested("testconn", none), Variant(int32_t{-191092}));
    write_access_file("&" + digest + "&" + master_digest);
    EXPECT_EQ(call.nested("testconn", none), Variant(int16_t{1}));
    // A second context with another address fails on the address field with the same file.
    CallContext other(session, {Variant("10.0.0.1"), Variant(digest)});
    EXPECT_EQ(other.nested("testconn", none), Variant(int32_t{-191085}));
}

}  // namespace
}  // namespace vestra::frame
