#pragma once
// What the four mail operations share: a script page written into the mail
// site's script folder, fetched from the site, and deleted again.
#include "admin/mail/pages.h"
#include "frame/call_context.h"
#include "frame/result_codes.h"

namespace vestra::admin::mail {

inline constexpr frame::ResultCode kMailFailed{-632015, "the mail script could not be written or fetched, or it did not answer 1"};

// The value as it stands in a script (string_expression.h), in the machine's
// code page.
std::string script_value(frame::CallContext& call, const base::Variant& value);

// Runs `page` on the mail site `mailifid`: 1 when the page answered exactly "1",
// else kMailFailed. A site without a readable root touches no file. Operations
// on one script folder take turns (fs/folder_work_lock.h: the lock lies where no site
// owner can reach it), each waiting at most the machine's fetch_wait; one that
// does not get its turn writes nothing. Each deletes its own script once fetched,
// since it holds a mailbox password in clear and would act again when fetched
// again.
base::Variant run_mail_script(frame::CallContext& call, base::Variant& mailifid, Page page, const PageValues& values);

}  // namespace vestra::admin::mail
