#pragma once
// The FTP space of a hosting account: its home folder path + "\" + ftpuser, a
// quota of the quota kind, and an FTP login of the server kind. The steps by
// kind are data-driven here so that every operation takes them the same way.
#include <functional>
#include <string>

#include "frame/call_context.h"

namespace vestra::accounts::ftp_space {

using base::Variant;
using frame::CallContext;

// Where the FTP login lives (servuftpnum).
enum class ServerKind { iis, ini_store, archive_store, account_ini_store, none };
ServerKind server_kind(const Variant& servuftpnum);
inline bool is_store(ServerKind kind) { return kind != ServerKind::iis && kind != ServerKind::none; }

// The arguments of one account's FTP space, as the operations receive them, and
// its home folder: path + "\" + ftpuser unless an operation finds it otherwise.
struct FtpSpace {
    Variant ftpid{}, ftpuser{}, password{}, path{}, spacenum{}, servupath{}, numid{}, sdomain{}, quota{};
    std::string home = base::to_text(path) + "\\" + base::to_text(ftpuser);
};

// The account-name check; the empty name fails too, since with it the home
// folder would be the base folder of every account.
bool account_passes(const Variant& ftpuser);
// What a space may be made or rebuilt for: a name that passes the check, no
// protected account, and a home folder that the protected-folder rule does not
// cover (a drive root, windir, the component folder, what lies in or holds them).
bool space_allowed(CallContext& call, const FtpSpace& space);

// Quota steps by quota kind: 2 a directory quota on the home folder (through the
// public operations, with this call's frame arguments), any other value a volume
// quota entry. Each gives the step's result; errors reach the caller.
Variant set_quota(CallContext& call, FtpSpace& space);
Variant remove_quota(CallContext& call, FtpSpace& space);
Variant change_quota(CallContext& call, FtpSpace& space);

// Store steps by server kind (kinds 1 to 3; others do nothing and give 1). The
// store method's 16-bit result; errors reach the caller.
Variant store_add(CallContext& call, ServerKind kind, FtpSpace& space);
Variant store_delete(CallContext& call, ServerKind kind, FtpSpace& space);
Variant store_set_password(CallContext& call, ServerKind kind, FtpSpace& space);
Variant store_set_space(CallContext& call, ServerKind kind, FtpSpace& space);

// A store step succeeds only when its method returns 1; one that raises fails.
bool succeeded(const std::function<Variant()>& step);

}  // namespace vestra::accounts::ftp_space
