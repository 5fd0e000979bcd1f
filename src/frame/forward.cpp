#include "frame/forward.h"

#include "frame/access_file.h"
#include "frame/build_settings.h"
#include "frame/open_url.h"

namespace vestra::frame {

std::string page_name(std::string_view member) {
    if (member == "AddDomain") return "adddomain";
    return std::string(member);
}

std::string access_digest(Session& session, std::string_view password) {
    return access_digest(session.md5(), password, session.machine().code_page());
}

std::string forwarded_url(Session& session, std::string_view member, std::span<const Variant> own,
                          std::span<const Variant> frame) {
    const std::string bkwebip = base::to_text(frame[0]);
    const std::string bkpass = base::to_text(frame[1]);
    const std::string webfiletype = base::to_text(frame[2]);
    const std::string bkport = base::to_text(frame[3]);
    std::string url = "http://" + bkwebip + ":" + bkport + "/" + page_name(member) + "." + webfiletype + "?vestrahost=";
    for (const Variant& arg : own) url += base::to_text(arg) + "_";
    url += request_token();
    url += "_";
    url += access_digest(session, bkpass);
    return url;
}

Variant forward(Session& session, std::string_view member, std::span<const Variant> own,
                std::span<const Variant> frame) {
    return Variant(open_url(session.machine(), forwarded_url(session, member, own, frame)));
}

}  // namespace vestra::frame
