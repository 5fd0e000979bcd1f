/*
 * Tests how the master host forwards a member: its last four arguments name the page (address,
 * pass, file type, port), and the others are joined into the vestrahost query, each value followed
 * by _, a literal _ sent as %5F, with the request token and the MD5 of salt plus pass closing it.
 * A RecordingServer on loopback records each request target and returns a chosen body and status.
 * Other cases pin the answer as text with a per-call note, refusals by code page, the forward wait
 * bound, local running when the address is empty, and OpenURL.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <thread>

#include "base/codepage.h"
#include "base/date.h"
#include "frame/forward.h"
#include "support/loopback_listener.h"
#include "support/recording_server.h"
#include "support/reference_md5.h"
#include "support/temp_machine.h"
#include "vestra_build_config.h"

namespace vestra::frame {
namespace {
using base::Variant;

// The access digest computed independently of our own MD5.
std::string reference_digest(const std::string& password) {
    // Computed without frame's own MD5, so request digests are checked against a second
    // implementation.
    return testing::reference_md5(std::string(VESTRA_ACCESS_SALT) + password);
}

class Forward : public testing::TempMachine {
protected:
    // Calls a master member forwarded to the recording server.
    com::CallResult forwarded(std::string_view member, std::vector<Variant> own, std::string bkpass = "secret") {
        // Frame arguments go after the member's own: address, pass, file type asp and the server's
        // port as text.
        own.insert(own.end(), {Variant("127.0.0.1"), Variant(bkpass), Variant("asp"), Variant(std::to_string(server.port()))});
        return host->invoke(member, own);
    }
    std::string last_target() {
        auto t = server.targets();
        return t.empty() ? "" : t.back();
    }
    testing::RecordingServer server;
    // Every target ends with this: the token, _, then the digest of the pass secret.
    const std::string tail = std::string(VESTRA_REQUEST_TOKEN) + "_" + reference_digest("secret");
};

TEST_F(Forward, RequestsCarryTheOwnArgumentsTokenAndDigest) {
    // Traced: AddDomain with 3, empty, 80, a.com gives 3__80_a.com_ and the page adddomain.asp in
    // lower case; an empty Variant adds nothing before its _, int16 -1 prints -1 and true prints
    // True.
    const struct {
        std::string member;
        std::vector<Variant> own;
        std::string target;
    } cases[] = {
        {"iisstate", {Variant(int32_t{5}), Variant("1")}, "/iisstate.asp?vestrahost=5_1_"},
        {"AddDomain", {Variant("3"), Variant(""), Variant("80"), Variant("a.com")}, "/adddomain.asp?vestrahost=3__80_a.com_"},
        {"deldomain", {Variant("a_b"), Variant()}, "/deldomain.asp?vestrahost=a%5Fb__"},
        {"deldomain", {Variant("_"), Variant("__")}, "/deldomain.asp?vestrahost=%5F_%5F%5F_"},
        {"iisstate", {Variant(int16_t{-1}), Variant(true)}, "/iisstate.asp?vestrahost=-1_True_"},
        {"testconn", {}, "/testconn.asp?vestrahost="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const com::CallResult r = forwarded(c.member, c.own);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(base::to_text(r.value), "1");
        EXPECT_TRUE(r.value.is_text()) << "a forwarded result is always the answer text";
        EXPECT_EQ(last_target(), c.target + tail) << ::testing::PrintToString(server.targets());
    }
}

TEST_F(Forward, TextsArriveAsTheirAnsiBytes) {
    // Escapes and "+" are the caller's text, never decoded on the way; "#" never
    // cuts the query short.
    for (const char* text : {"中文 #&?%.com", "%41+%2B", "a#b", "x?y=1"}) {
        SCOPED_TRACE(text);
        forwarded("deldomain", {Variant("7"), Variant(text)});
        const std::string target = last_target();
        // No raw #, + or space survives in the target, and decoding it once gives back exactly the
        // ANSI bytes, so %41 arrives as %41.
        EXPECT_EQ(target.find_first_of("#+ "), std::string::npos) << target;
        EXPECT_EQ(testing::percent_decoded(target),
                  "/deldomain.asp?vestrahost=7_" + base::to_ansi(text) + "_" + tail);
    }
}

TEST_F(Forward, EmptyPortAndTypeStillSend) {
    std::vector<Variant> args{Variant("127.0.0.1"), Variant("secret"), Variant(""), Variant(std::to_string(server.port()))};
    ASSERT_TRUE(host->invoke("testconn", args).ok());
    // An empty file type leaves the page name ending in a bare dot.
    EXPECT_EQ(last_target(), "/testconn.?vestrahost=" + tail);
}

TEST_F(Forward, OnlyBkwebipIsNeededToBuildTheRequest) {
    Session session(Build::master, component, machine);
    // Only the address is set; the empty pass still yields a digest, that of the salt alone.
    const std::vector<Variant> frame{Variant("10.1.2.3"), Variant(), Variant(), Variant()};
    // Null adds an empty value, 0.5 prints as 0.5 and the date as year/month/day h:mm:ss with its
    // space sent as %20; the empty port leaves the colon bare.
    const std::vector<Variant> own{Variant(base::Null{}), Variant(0.5), Variant(*base::make_date({2026, 1, 2, 3, 4, 5}))};
    EXPECT_EQ(forwarded_url(session, "iisstate", own, frame),
              "http://10.1.2.3:/iisstate.?vestrahost=_0.5_2026/1/2%203:04:05_" + std::string(VESTRA_REQUEST_TOKEN) + "_" +
                  reference_digest(""));
}

TEST_F(Forward, AnswersComeBackWholeWhateverTheStatus) {
    std::string chinese;
    for (int i = 0; i < 1500; ++i) chinese += "网";  // double-byte characters straddle reads
    // The page answers in ANSI bytes and the host turns them back into the original text.
    server.answer(base::to_ansi(chinese));
    EXPECT_EQ(base::to_text(forwarded("iisstate", {Variant("1"), Variant("1")}).value), chinese);
    // A 404 body still comes back as the value.
    server.answer("no such page", 404);
    EXPECT_EQ(base::to_text(forwarded("iisstate", {Variant("1"), Variant("1")}).value), "no such page");
}

TEST_F(Forward, UnreachableServerGivesTheEmptyTextAndANote) {
    std::vector<Variant> args{Variant("1"), Variant("1"), Variant("127.0.0.1"), Variant("pw"), Variant("asp"), Variant("1")};
    const com::CallResult r = host->invoke("iisstate", args);
    ASSERT_TRUE(r.ok());
    // Port 1 has nobody listening: the call still succeeds, its value is empty text and the note
    // says why.
    EXPECT_EQ(r.value, Variant(std::string()));
    EXPECT_EQ(r.note, "no answer from 127.0.0.1:1 to iisstate (the request failed: nobody listening, refused or timed out)");
    // The note belongs to that call alone.
    server.answer("", 404);
    EXPECT_EQ(forwarded("iisstate", {Variant("1"), Variant("1")}).note, "");
}

TEST_F(Forward, ARequestThePageRefusedGivesItsAnswerAndANoteNamingTheStatus) {
    const struct {
        int status;
        const char* note;
    } cases[] = {
        {414, "refused the request to iisstate with HTTP status 414: the answer"},
        {431, "refused the request to iisstate with HTTP status 431: the answer"},
        {400, "refused the request to iisstate with HTTP status 400: the answer"},
        {503, "refused the request to iisstate with HTTP status 503: the answer"},
        {404, nullptr},  // a page that is missing answers as any other
        {500, nullptr},  // an error page without the raised-error header
    };
    // 414, 431, 400 and 503 each bring a note prefixed with host:port that names the status, while
    // 404 and 500 bring none; in every case the body is the value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.answer("the answer", c.status);
        const com::CallResult r = forwarded("iisstate", {Variant("1"), Variant("1")});
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value, Variant("the answer"));
        if (c.note) EXPECT_EQ(r.note, "127.0.0.1:" + std::to_string(server.port()) + " " + c.note);
        else EXPECT_EQ(r.note, "");
    }
}

// A character the code page lacks would arrive as "?", where two names differing
// only there become one: the call is not sent at all.
TEST_F(Forward, AnArgumentTheCodePageCannotCarryIsNeverSent) {
    const struct {
        const char* text;
        const char* code_page;
        bool sent;
    } cases[] = {
        {"thaiไทย", "936", false}, {"ÿ.htm", "936", false}, {"网站_中文", "936", true},
        {"thaiไทย", "65001", true}, {"ÿ.htm", "1252", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.code_page);
        // Code page 936 lacks the Thai and ÿ characters, while 65001 and 1252 carry them.
        machine->set_setting("code_page", c.code_page);
        // Counting targets before and after shows whether a request left at all.
        const size_t before = server.targets().size();
        const com::CallResult r = forwarded("deldomain", {Variant("7"), Variant(c.text)});
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(server.targets().size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(r.value, Variant("1"));
            EXPECT_EQ(r.note, "");
            EXPECT_EQ(testing::percent_decoded(last_target()),
                      "/deldomain.asp?vestrahost=7_" + base::to_ansi(c.text, std::stoi(c.code_page)) + "_" + tail);
        } else {
            EXPECT_EQ(r.value, Variant(std::string()));
            // The note names the argument domain, deldomain's second own argument, and the code
            // page that refused it.
            EXPECT_EQ(r.note, "deldomain was not forwarded to 127.0.0.1:" + std::to_string(server.port()) +
                                  ": domain holds a character that code page " + c.code_page +
                                  " cannot carry (it would arrive as \"?\")");
        }
    }
}

// An operation answers only when it ends: the master waits for it up to its own
// bound, not the bound of OpenURL's fetches, and then says it may still run.
TEST_F(Forward, TheMasterWaitsForTheOperationUpToForwardWaitSeconds) {
    // Reads the request, waits 2.5 seconds, then answers 1: longer than the 1-second fetch bound,
    // shorter than the 10-second forward bound.
    testing::LoopbackListener slow([](int fd) {
        char head[4096];
        if (recv(fd, head, sizeof head, 0) <= 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the operation runs
        testing::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n1");
        testing::stay_silent(fd);
    });
    machine->set_setting("fetch_wait_seconds", "1");
    machine->set_setting("forward_wait_seconds", "10");
    std::vector<Variant> args{Variant("1"), Variant("1"), Variant("127.0.0.1"), Variant("pw"), Variant("asp"),
                              Variant(slow.port())};
    const com::CallResult done = host->invoke("iisstate", args);
    EXPECT_EQ(done.value, Variant("1"));
    EXPECT_EQ(done.note, "");
    std::vector<Variant> open{Variant("http://127.0.0.1:" + slow.port() + "/x")};
    // OpenURL to the same slow listener gives up after fetch_wait_seconds and answers empty text.
    EXPECT_EQ(host->invoke("OpenURL", open).value, Variant(std::string())) << "OpenURL keeps fetch_wait_seconds";

    // A listener that never answers; with forward_wait_seconds at 1 the forwarded call ends empty
    // with a note that the operation may still be running.
    testing::LoopbackListener silent(testing::stay_silent);
    machine->set_setting("forward_wait_seconds", "1");
    args = {Variant("1"), Variant("1"), Variant("127.0.0.1"), Variant("pw"), Variant("asp"), Variant(silent.port())};
    const com::CallResult cut = host->invoke("iisstate", args);
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut.value, Variant(std::string()));
    EXPECT_EQ(cut.note, "no answer from 127.0.0.1:" + silent.port() +
                            " to iisstate within 1 seconds (forward_wait_seconds): the operation may still be "
                            "running on the controlled server");
}

TEST_F(Forward, EmptyBkwebipRunsHereAndSendsNothing) {
    std::vector<Variant> args{Variant(""), Variant("pw"), Variant("asp"), Variant(std::to_string(server.port()))};
    const com::CallResult r = host->invoke("testconn", args);
    ASSERT_TRUE(r.ok());
    // An empty address runs testconn here, answering int16 0; with no arguments at all the answer
    // is the same and nothing reaches the server.
    EXPECT_EQ(r.value, Variant(int16_t{0}));
    std::vector<Variant> bare;
    EXPECT_EQ(host->invoke("testconn", bare).value, Variant(int16_t{0}));
    EXPECT_TRUE(server.targets().empty());
}

TEST_F(Forward, OpenUrlIsAPlainHelper) {
    server.answer("hello");
    // The caller's URL as HTTP clients send it: encoded once, no fragment.
    const std::pair<const char*, const char*> cases[] = {
        {"/x y", "/x%20y"},
        {"/a%20b?q=%41+1", "/a%20b?q=%41+1"},
        {"/page?q=1#part", "/page?q=1"},
        {"/#top", "/"},
    };
    // Traced: a space becomes %20, existing escapes and + pass unchanged, and everything from # is
    // dropped, leaving / when only a fragment followed.
    for (const auto& [sent, target] : cases) {
        SCOPED_TRACE(sent);
        const auto r = call("OpenURL", {Variant("http://127.0.0.1:" + std::to_string(server.port()) + sent)});
        EXPECT_EQ(base::to_text(r.value), "hello");
        EXPECT_EQ(last_target(), target);
    }
}

}  // namespace
}  // namespace vestra::frame
