#pragma once
// A stand-in mail site: serves a mail site's script folder at /vestrahostmail/
// on port 80 of a loopback address of its own (127.x.y.z, so parallel tests keep
// apart), reads each fetched script strictly (only the line forms and string
// expressions the system writes), records the mail calls with their values read
// back, and answers as the script does ("1"), with an error page, with nothing,
// or with "1" and then a byte every half second for a minute (a site that hangs).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vestra::testing {

struct MailCall {
    std::string member;              // "adduser", "IsDomain", ...
    std::vector<std::string> args;   // values read back (UTF-8); a size as written
    bool operator==(const MailCall&) const = default;
};

// The calls of a script, in order; raises std::runtime_error, naming the line, on
// anything the system does not write. Load, Save, Set and End If are not calls.
std::vector<MailCall> read_mail_script(std::string_view script, int code_page);

class MailSite {
public:
    enum class Answer { script, error_page, nothing, trickle };

    struct Visit {
        std::string name;                       // the file name fetched
        std::string script;                     // its bytes, empty when missing
        std::vector<std::string> folder_files;  // names of the folder's files then
        std::vector<MailCall> calls;
        std::string fault;                      // why the script was refused
    };

    // `address` empty: a 127.x.y.z of its own.
    explicit MailSite(std::filesystem::path script_folder, int code_page = 936, const std::string& address = "");
    ~MailSite();

    const std::string& address() const { return address_; }
    void answer(Answer answer);
    // The next fetch is held, before its script is read, until release_fetch()
    // (or this site ends): while one operation waits on its fetch, a second can be
    // seen waiting for its turn.
    void hold_next_fetch();
    // Whether a held fetch has arrived, waited for at most 30 s.
    bool fetch_held();
    void release_fetch();
    std::vector<Visit> visits();

private:
    void serve(const httplib::Request& req, httplib::Response& res);

    std::filesystem::path folder_;
    int code_page_;
    std::string address_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    Answer answer_ = Answer::script;
    std::condition_variable hold_changed_;
    bool hold_next_ = false;
    bool holding_ = false;
    std::vector<Visit> visits_;
    std::atomic<bool> stopping_{false};  // ends a trickling answer
};

}  // namespace vestra::testing
