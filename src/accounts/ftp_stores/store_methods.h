#pragma once
// The methods of the three FTP account stores, callable from other bodies as
// plain helpers. Each returns 1 when it wrote (or deleted) what it should and 0
// when a name is refused or the store or account file is missing; errors (a
// space that is not a number, a failing write) reach the caller.
#include "frame/call_context.h"

namespace vestra::accounts::ftp_stores {

using base::Variant;
using frame::CallContext;

// The ini account store, servpath\ServUdaemon.ini.
Variant ksservu(CallContext& call, Variant& ftpuser, Variant& password, Variant& spacenum, Variant& path,
                Variant& servpath);
Variant delservu(CallContext& call, Variant& ftpuser, Variant& servpath);
Variant editservpass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servpath);
Variant editservspnum(CallContext& call, Variant& ftpuser, Variant& spacenum, Variant& servpath);

// The archive account store, one record file per account.
Variant kstwoservu(CallContext& call, Variant& ftpuser, Variant& password, Variant& spacenum, Variant& path,
                   Variant& servpath, Variant& numid, Variant& sdomain);
Variant deltwoservu(CallContext& call, Variant& ftpuser, Variant& servpath, Variant& sdomain);
Variant edittwoservpass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servpath, Variant& sdomain);
Variant edittwoservspnum(CallContext& call, Variant& ftpuser, Variant& spacenum, Variant& servpath, Variant& sdomain);

// The account-ini store, one ini file per account.
Variant genekstwoservu(CallContext& call, Variant& ftpuser, Variant& password, Variant& spacenum, Variant& path,
                       Variant& servpath, Variant& sdomain);
Variant genedeltwoservu(CallContext& call, Variant& ftpuser, Variant& servpath, Variant& sdomain);
Variant geneedittwoservpass(CallContext& call, Variant& ftpuser, Variant& password, Variant& servpath,
                            Variant& sdomain);
Variant geneedittwoservspnum(CallContext& call, Variant& ftpuser, Variant& spacenum, Variant& servpath,
                             Variant& sdomain);

}  // namespace vestra::accounts::ftp_stores
