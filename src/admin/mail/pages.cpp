/*
 * Builds the VBScript text of the mail scripts. Each Page names a fixed line template, page_text
 * walks it, and filled replaces every {name} with its entry from PageValues. A line naming any
 * value not given is dropped whole. Values go in exactly as given, so callers pass ready script
 * expressions.
 */
#include "admin/mail/pages.h"

#include <optional>
#include <span>

namespace vestra::admin::mail {
namespace {

// The domain is added first when IsDomain reports it absent; leaving out size or endtime drops
// only that setting's line.
constexpr std::string_view kAddMailUser[] = {
    "<%",
    "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")",
    "domainapi.Load()",
    "If domainapi.IsDomain({domain}) = False Then",
    "domainapi.AddDomain ({domain})",
    "domainapi.Save()",
    "Set domainapi = Nothing",
    "End If",
    "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
    "userapi.adduser {username}, {password}, {domain}, {note}",
    "userapi.SetMailBoxSize {username}, {size}",
    "userapi.SetExpires {username}, {endtime}",
    "Set userapi = Nothing",
    "Response.write \"1\"",
    "%>",
};

// The domain is removed only once GetUserNumberInDomain reports no user left in it.
constexpr std::string_view kDelMailUser[] = {
    "<%",
    "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
    "userapi.DelUserByName {username}",
    "Set userapi = Nothing",
    "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")",
    "domainapi.Load()",
    "If Int(domainapi.GetUserNumberInDomain({domain})) = 0 Then",
    "domainapi.DelDomainByName ({domain})",
    "domainapi.Save()",
    "End If",
    "Set domainapi = Nothing",
    "Response.write \"1\"",
    "%>",
};

constexpr std::string_view kEditUser[] = {
    "<%",
    "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
    "userapi.ChangeUserPassWord {username}, {password}",
    "userapi.SetMailBoxSize {username}, {size}",
    "userapi.SetExpires {username}, {endtime}",
    "Set userapi = Nothing",
    "Response.write \"1\"",
    "%>",
};

// The new domain must exist before ChangeUserDomain moves the user, and the old domain's users are
// counted only after the move.
constexpr std::string_view kEditDomain[] = {
    "<%",
    "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")",
    "domainapi.Load()",
    "If domainapi.IsDomain({newdomain}) = False Then",
    "domainapi.AddDomain ({newdomain})",
    "domainapi.Save()",
    "Set domainapi = Nothing",
    "End If",
    "Set userapi = Server.CreateObject(\"EasyMail.Users\")",
    "userapi.ChangeUserDomain {username}, {newdomain}",
    "Set userapi = Nothing",
    "Set domainapi = Server.CreateObject(\"EasyMail.Domain\")",
    "domainapi.Load()",
    "If Int(domainapi.GetUserNumberInDomain({domain})) = 0 Then",
    "domainapi.DelDomainByName ({domain})",
    "domainapi.Save()",
    "Set domainapi = Nothing",
    "End If",
    "Response.write \"1\"",
    "%>",
};

std::span<const std::string_view> lines_of(Page page) {
    switch (page) {
        case Page::addmailuser: return kAddMailUser;
        case Page::delmailuser: return kDelMailUser;
        case Page::edituser: return kEditUser;
        case Page::editdomain: return kEditDomain;
    }
    // A Page outside the four cases gives an empty template, so page_text returns empty text.
    return {};
}

// The line with each {name} replaced; nullopt when a name has no value.
std::optional<std::string> filled(std::string_view line, const PageValues& values) {
    std::string out;
    for (size_t at = 0; at < line.size();) {
        const size_t open = line.find('{', at);
        if (open == std::string_view::npos) {
            out += line.substr(at);
            break;
        }
        const size_t close = line.find('}', open);
        // The key is the text between the braces: for "{size}" at open 5, close is 10 and the key
        // is the four characters "size".
        const auto value = values.find(line.substr(open + 1, close - open - 1));
        if (value == values.end()) return std::nullopt;
        out += line.substr(at, open - at);
        out += value->second;
        at = close + 1;
    }
    return out;
}

}  // namespace

std::string page_text(Page page, const PageValues& values) {
    std::string text;
    for (const std::string_view line : lines_of(page)) {
        const auto written = filled(line, values);
        // A skipped line leaves no empty line behind, and the separator goes before each kept line
        // but the first.
        if (!written) continue;
        if (!text.empty()) text += "\r\n";
        text += *written;
    }
    return text;
}

}  // namespace vestra::admin::mail
