// addmailuser, delmailuser, edituser, editdomain: mail accounts and their
// domains, changed through script pages that the mail site runs.
#include <cmath>
#include <optional>

#include "accounts/windows/creation_note.h"
#include "admin/mail/mail_script.h"
#include "base/number.h"
#include "frame/bodies.h"

namespace vestra::admin::mail {
namespace {

using base::Variant;
using frame::CallContext;

// 1000 times `mailsize` as a plain number; nullopt when it is empty or no number.
std::optional<std::string> mailbox_size(const Variant& mailsize) {
    // An empty text means no size, so callers leave the size line out.
    if (base::to_text(mailsize).empty()) return std::nullopt;
    const auto size = base::number_of(mailsize);
    // For example, "2.5" gives 2500. NaN, or a value whose product overflows to infinity, gives
    // nullopt.
    if (!size || !std::isfinite(*size * 1000)) return std::nullopt;
    // The product goes back to text through Variant and is not passed through script_value.
    return base::to_text(Variant(*size * 1000));
}

Variant addmailuser(CallContext& call, Variant& mailifid, Variant& username, Variant& password, Variant& domain,
                    Variant& mailsize, Variant& endtime) {
    // Each value is turned into a script expression in the machine's code page. The note comes
    // from creation_note for this machine.
    PageValues values{{"username", script_value(call, username)},
                      {"password", script_value(call, password)},
                      {"domain", script_value(call, domain)},
                      {"note", script_value(call, Variant(accounts::windows::creation_note(call.machine())))},
                      {"endtime", script_value(call, endtime)}};
    // The size line is added only when mailbox_size yields a number.
    if (const auto size = mailbox_size(mailsize)) values.emplace("size", *size);
    return run_mail_script(call, mailifid, Page::addmailuser, values);
}

Variant delmailuser(CallContext& call, Variant& mailifid, Variant& username, Variant& domain) {
    return run_mail_script(call, mailifid, Page::delmailuser,
                           {{"username", script_value(call, username)}, {"domain", script_value(call, domain)}});
}

// Only what is given changes: an empty value leaves its line out.
Variant edituser(CallContext& call, Variant& mailifid, Variant& username, Variant& password, Variant& mailsize,
                 Variant& endtime) {
    // The user name always goes in, so the script knows which account to change.
    PageValues values{{"username", script_value(call, username)}};
    // An empty password leaves the line out, so this call cannot set a password to empty.
    if (!base::to_text(password).empty()) values.emplace("password", script_value(call, password));
    if (const auto size = mailbox_size(mailsize)) values.emplace("size", *size);
    // An empty end time also leaves its line out, and the old end time stays.
    if (!base::to_text(endtime).empty()) values.emplace("endtime", script_value(call, endtime));
    return run_mail_script(call, mailifid, Page::edituser, values);
}

Variant editdomain(CallContext& call, Variant& mailifid, Variant& username, Variant& domain, Variant& newdomain) {
    return run_mail_script(call, mailifid, Page::editdomain,
                           {{"username", script_value(call, username)},
                            {"domain", script_value(call, domain)},
                            {"newdomain", script_value(call, newdomain)}});
}

}  // namespace

VESTRA_BODY(addmailuser);
VESTRA_BODY(delmailuser);
VESTRA_BODY(edituser);
VESTRA_BODY(editdomain);
VESTRA_RESULTS(addmailuser, kMailFailed);
VESTRA_RESULTS(delmailuser, kMailFailed);
VESTRA_RESULTS(edituser, kMailFailed);
VESTRA_RESULTS(editdomain, kMailFailed);

}  // namespace vestra::admin::mail
