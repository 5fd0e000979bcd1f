#pragma once
// The home folder of a site account and its layout, made by foldercreat.
#include <string>

#include "frame/call_context.h"

namespace vestra::web::sites::provisioning {

// path + "\" + ftpuser.
std::string home_folder(const base::Variant& path, const base::Variant& ftpuser);

// Makes the home folder with web, logfiles, logfiles\W3SVC<ifid> and datafiles
// when the home folder is missing, then copies the welcome template `webpage`
// into its web folder. Always 1. Makes nothing for an account name or site number
// that would put a folder outside the base folder, nor in a protected folder.
base::Variant foldercreat(frame::CallContext& call, base::Variant& ifid, base::Variant& path, base::Variant& ftpuser,
                          base::Variant& webpage);

}  // namespace vestra::web::sites::provisioning
