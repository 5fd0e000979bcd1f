/*
 * Serves mail scripts over HTTP with cpp-httplib. Each GET of /vestrahostmail/NAME reads NAME from
 * the script folder, parses it into mail calls, records a Visit, and answers according to the
 * chosen Answer mode. read_mail_script checks the script line by line against a fixed table of
 * line forms; match walks one form character by character, decoding string expressions and numbers
 * at its markers. A hold handshake on mutex_ and hold_changed_ lets a test stop one fetch before
 * its script is read: hold_next_fetch arms it, serve sets holding_, fetch_held sees it, and
 * release_fetch clears it.
 */
#include "support/mail_site.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/inet/exclusive_port.h"
#include "support/vbscript_string.h"

namespace vestra::testing {
namespace {

// "@" a string expression, "#" a plain number. An empty member is no call.
struct LineForm {
    std::string_view text;
    std::string_view member;
};

// The first matching form is taken. A form with no marker must equal the line byte for byte,
// spaces included.
constexpr LineForm kLineForms[] = {
    {"Set domainapi = Server.CreateObject(\"EasyMail.Domain\")", ""},
    {"Set userapi = Server.CreateObject(\"EasyMail.Users\")", ""},
    {"Set domainapi = Nothing", ""},
    {"Set userapi = Nothing", ""},
    {"domainapi.Load()", ""},
    {"domainapi.Save()", ""},
    {"End If", ""},
    {"Response.write \"1\"", ""},
    {"If domainapi.IsDomain(@) = False Then", "IsDomain"},
    {"domainapi.AddDomain (@)", "AddDomain"},
    {"If Int(domainapi.GetUserNumberInDomain(@)) = 0 Then", "GetUserNumberInDomain"},
    {"domainapi.DelDomainByName (@)", "DelDomainByName"},
    {"userapi.adduser @, @, @, @", "adduser"},
    {"userapi.SetMailBoxSize @, #", "SetMailBoxSize"},
    {"userapi.SetExpires @, @", "SetExpires"},
    {"userapi.ChangeUserPassWord @, @", "ChangeUserPassWord"},
    {"userapi.ChangeUserDomain @, @", "ChangeUserDomain"},
    {"userapi.DelUserByName @", "DelUserByName"},
};

// A VBScript number as "%G" writes it: -12, 1.5, 1E+20.
size_t number_length(std::string_view text) {
    // Returns the length of the number at the start of `text`, or 0. For "1.5E+20," it takes the
    // digit 1, the point and 5, then E+ and 20, giving 7. A point or exponent not followed by
    // digits gives 0 rather than a shorter match.
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (!digits()) return 0;
    if (i < text.size() && text[i] == '.' && (++i, !digits())) return 0;
    // The exponent needs an explicit sign; for "1E5" the scan stops after the 1 and returns 1.
    if (i + 1 < text.size() && text[i] == 'E' && (text[i + 1] == '+' || text[i + 1] == '-')) {
        i += 2;
        if (!digits()) return 0;
    }
    return i;
}

// The values of `line` when it has the form `form`; nullopt otherwise.
std::optional<std::vector<std::string>> match(std::string_view line, std::string_view form, int code_page) {
    // Walks form and line together: @ takes one decoded string expression, # takes one number, and
    // any other character must equal the next line byte. The line must be used up exactly, so
    // trailing text rejects it. For example, "userapi.SetMailBoxSize @, #" against a line ending
    // ", 50" yields the decoded string and "50".
    std::vector<std::string> values;
    size_t at = 0;
    for (const char f : form) {
        const std::string_view rest = line.substr(at);
        if (f == '@') {
            const auto e = decode_string_expression(rest, code_page);
            if (!e) return std::nullopt;
            // The decoded value is kept, while e->length advances past the expression's source
            // bytes.
            values.push_back(e->value);
            at += e->length;
        } else if (f == '#') {
            const size_t n = number_length(rest);
            if (n == 0) return std::nullopt;
            values.emplace_back(rest.substr(0, n));
            at += n;
        } else {
            if (rest.empty() || rest.front() != f) return std::nullopt;
            ++at;
        }
    }
    if (at != line.size()) return std::nullopt;
    return values;
}

// Escapes bytes outside printable ASCII as \x and lowercase hex without padding, so a CR or
// code-page byte stays visible in an error: 0x0D becomes \xd.
std::string describe(std::string_view line) {
    std::ostringstream out;
    for (const unsigned char c : line) {
        if (c >= 0x20 && c < 0x7F) out << c;
        else out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
    return out.str();
}

}  // namespace

std::vector<MailCall> read_mail_script(std::string_view script, int code_page) {
    // A web server sends what follows "%>" with the answer: nothing may.
    if (script.size() < 8 || !script.starts_with("<%\r\n") || !script.ends_with("\r\n%>"))
        throw std::runtime_error("the script is not one block \"<%\" CR LF ... CR LF \"%>\"");
    // The size check keeps the two delimiters from overlapping, as in "<%\r\n%>". A script of
    // exactly "<%\r\n\r\n%>" leaves an empty body, hence no answer, and is refused below.
    std::string_view body = script.substr(4, script.size() - 4 - 4);
    std::vector<MailCall> calls;
    // Counts Response.write lines; the script must write its answer exactly once.
    int answers = 0;
    for (size_t number = 2; !body.empty(); ++number) {
        // The last line has no CR LF of its own and runs to the end of the body. An empty line
        // between two CR LFs matches no form and is refused.
        const size_t end = std::min(body.find("\r\n"), body.size());
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(std::min(end + 2, body.size()));
        bool known = false;
        for (const LineForm& form : kLineForms) {
            const auto values = match(line, form.text, code_page);
            if (!values) continue;
            known = true;
            if (!form.member.empty()) calls.push_back({std::string(form.member), *values});
            if (form.text.starts_with("Response.write")) ++answers;
            break;
        }
        if (!known) throw std::runtime_error("line " + std::to_string(number) + " has no known form: " + describe(line));
    }
    if (answers != 1) throw std::runtime_error("the script answers " + std::to_string(answers) + " times");
    return calls;
}

MailSite::MailSite(std::filesystem::path script_folder, int code_page, const std::string& address)
    : folder_(std::move(script_folder)), code_page_(code_page) {
    server_.Get(R"(/vestrahostmail/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
        serve(req, res);
    });
    server_.set_socket_options(platform::inet::exclusive_port_options);
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> part(1, 254);
    // A given address may be held for a moment by another test (127.0.0.1:80): wait
    // a little for it; an address of its own is picked anew instead.
    for (int attempt = 0;; ++attempt) {
        // With a given address, that address is retried every 50 ms, 100 times, about 5 s. Without
        // one, each attempt picks a fresh random 127.x.y.z with no pause.
        address_ = !address.empty() ? address
                                    : "127." + std::to_string(part(pick)) + "." + std::to_string(part(pick)) + "." +
                                          std::to_string(part(pick));
        if (server_.bind_to_port(address_, 80)) break;
        if (attempt == 100) throw std::runtime_error("cannot listen on " + address_ + ":80");
        if (!address.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Clients keep their connections: an idle one is closed at once, so that stop()
    // does not wait out the keep-alive time.
    server_.set_keep_alive_timeout(0);
    // The server loop runs on its own thread; the constructor spins until it reports running, so a
    // fetch made right after construction is not refused.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
}

// stopping_ is set under mutex_ before notifying, so a serve waiting on a hold cannot miss it
// between testing its predicate and sleeping. The flag also ends a trickling answer.
MailSite::~MailSite() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    hold_changed_.notify_all();
    server_.stop();
    thread_.join();
}

void MailSite::answer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void MailSite::hold_next_fetch() {
    std::lock_guard lock(mutex_);
    hold_next_ = true;
}

// If release_fetch already ran, holding_ is false again and this waits the full 30 s.
bool MailSite::fetch_held() {
    std::unique_lock lock(mutex_);
    return hold_changed_.wait_for(lock, std::chrono::seconds(30), [this] { return holding_; });
}

void MailSite::release_fetch() {
    {
        std::lock_guard lock(mutex_);
        // Clearing hold_next_ as well disarms a hold that no fetch has reached yet.
        hold_next_ = holding_ = false;
    }
    hold_changed_.notify_all();
}

std::vector<MailSite::Visit> MailSite::visits() {
    std::lock_guard lock(mutex_);
    return visits_;
}

void MailSite::serve(const httplib::Request& req, httplib::Response& res) {
    {
        std::unique_lock lock(mutex_);
        // Only the first fetch after hold_next_fetch is held; hold_next_ is cleared at once, so
        // other fetches pass. holding_ is set and announced before the wait, which is what
        // fetch_held waits for.
        if (hold_next_) {
            hold_next_ = false;
            holding_ = true;
            hold_changed_.notify_all();
            // Bounded, so that a test that never lets go cannot hang the run.
            hold_changed_.wait_for(lock, std::chrono::seconds(60), [this] { return !holding_ || stopping_; });
            // Reset after a timeout or stop as well, so a later fetch_held does not see this hold.
            holding_ = false;
        }
    }
    Visit visit;
    visit.name = req.matches[1];
    std::error_code ec;
    // Listed at fetch time, after any hold, and sorted so visits compare stably; a folder that
    // cannot be opened leaves the list empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.is_regular_file()) visit.folder_files.push_back(entry.path().filename().string());
    std::sort(visit.folder_files.begin(), visit.folder_files.end());

    const auto path = folder_ / visit.name;
    std::ifstream in(path, std::ios::binary);
    // The route pattern excludes slashes, so the name is one path component; an empty name and
    // ".." are refused before reading.
    if (visit.name.empty() || visit.name == ".." || !in) {
        visit.fault = "no such script";
        res.status = 404;
        res.set_content("<html><body>404 Not Found</body></html>", "text/html");
    } else {
        visit.script.assign(std::istreambuf_iterator<char>(in), {});
        // A parse error is kept as the visit's fault and turns the answer into the error page
        // whatever answer_ is.
        try {
            visit.calls = read_mail_script(visit.script, code_page_);
        } catch (const std::runtime_error& e) {
            visit.fault = e.what();
        }
        std::lock_guard lock(mutex_);
        if (!visit.fault.empty() || answer_ == Answer::error_page) {
            res.status = 500;
            res.set_content("<html><body>Microsoft VBScript runtime error '800a01a8'</body></html>", "text/html");
        } else if (answer_ == Answer::trickle) {
            // The provider receives the count of bytes already sent. At offset 0 it writes "1" at
            // once. Each later call sleeps ten times 50 ms, about half a second, and writes one
            // space, until 120 bytes (roughly a minute) or until stopping_ cuts the wait and ends
            // the stream.
            res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
                for (int i = 0; offset > 0 && i < 10 && !stopping_; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (stopping_ || offset >= 120) {
                    sink.done();
                    return true;
                }
                return sink.write(offset == 0 ? "1" : " ", 1);
            });
        } else {
            res.set_content(answer_ == Answer::script ? "1" : "", "text/html");
        }
    }
    // Recorded under the lock once the answer is set up; a trickling answer is still streaming at
    // this point.
    std::lock_guard lock(mutex_);
    visits_.push_back(std::move(visit));
}

}  // namespace vestra::testing
