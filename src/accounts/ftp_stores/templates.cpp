/*
 * Holds the two per-account store templates as "|"-joined texts and turns one into file text.
 * fill_template walks the elements from left to right, replaces each element that equals a
 * placeholder with its value, and passes every element to add_line, which appends it with a
 * trailing CR LF. A placeholder must match a whole element. In the account-ini template each
 * placeholder is a complete line, key included, so the value given for it must also be the
 * complete line.
 */
#include "accounts/ftp_stores/templates.h"

#include "accounts/ftp_stores/store_text.h"

namespace vestra::accounts::ftp_stores {

// One element per line of the record, each followed by "|": an object's opening
// lines, then one attribute (class, name, two flags, "Val", value, closing) a row.
const std::string_view archive_record_template =
    "CUser|User|0|0|ID号|"
    "CRhinoStringAttr|LoginID|1|1|Val|用户名|<<-LoginID|"
    "CRhinoBoolAttr|PasswordEncrypted|1|1|Val|1|<<-PasswordEncrypted|"
    "CUserPasswordAttr|Password|1|1|Val|密码|<<-Password|"
    "CRhinoUlongLongAttr|RtServerStartTime|1|1|Val|1212244797|<<-RtServerStartTime|"
    "CDailyCount|RtDailyCount|1|0|25|"
    "CRhinoUintAttr|LastHour|1|1|Val|14|<<-LastHour|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "CRhinoUlongLongAttr|HourTotal|0|1|Val|0|<<-HourTotal|"
    "<<-RtDailyCount|"
    "CDirAccess|DirAccess|0|0|3|"
    "CDirFilePathAttr|Dir|1|1|Val|%HOME%|<<-Dir|"
    "CRhinoUintAttr|Access|1|1|Val|7967|<<-Access|"
    "CRhinoUlongLongAttr|MaxSize|1|1|Val|空间大小|<<-MaxSize|"
    "<<-DirAccess|"
    "CDirPathAttr|HomeDir|0|1|Val|路径|<<-HomeDir|"
    "CRhinoUlongLongAttr|Quota|0|1|Val|0|<<-Quota|"
    "<<-User|";

// One line of the account file per row, each followed by "|".
const std::string_view account_ini_template =
    "[Account]|"
    "AccessList0=/,路径,RWDA,FDMRI---|"
    "CreationDate=创建时间|"
    "Enabled=-1|"
    "IncomingFXPAllowed=0|"
    "OutgoingFXPAllowed=0|"
    "Password=MD5:密码|"
    "PasswordEnabled=-1|"
    "Address=|"
    "ByPassDomainMaxClients=0|"
    "ByPassDomainMaxConnectionsPerIP=0|"
    "CanChangePassword=0|"
    "City=|"
    "Company=|"
    "CWDMessageFile=|"
    "DisabledCommands=|"
    "Email=|"
    "ExcludedListOptions=|"
    "ExpirationDate=日期|"
    "ExpirationEnabled=0|"
    "Fax=|"
    "Group=|"
    "HideHiddenFiles=0|"
    "LogEnabled=-1|"
    "Notes=|"
    "PhoneHome=|"
    "PhoneWork=|"
    "QuotaCheckOnLogin=-1|"
    "QuotaEnabled=-1|"
    "QuotaMax=空间大小|"
    "RatioEnabled=0|"
    "RealName=|"
    "SecureOnly=0|"
    "SessionTimeOutEnabled=0|"
    "TimeOfDayAccess0=-1,07:00:00-19:00:00|"
    "TimeOfDayAccess1=-1,07:00:00-19:00:00|"
    "TimeOfDayAccess2=-1,07:00:00-19:00:00|"
    "TimeOfDayAccess3=-1,07:00:00-19:00:00|"
    "TimeOfDayAccess4=-1,07:00:00-19:00:00|"
    "TimeOfDayAccess5=-1,07:00:00-19:00:00|"
    "TimeOfDayAccess6=-1,07:00:00-19:00:00|"
    "TimeOfDayAccessEnabled=0|"
    "TimeOutEnabled=-1|"
    "TransferLimitDownloadEnabled=0|"
    "TransferLimitType=never|"
    "TransferLimitUploadEnabled=0|"
    "WelcomeMessageFile=|";

// Values are searched in the order given, and the first whose placeholder equals the element wins,
// so a repeated placeholder leaves its later values unused. An element matching no placeholder is
// copied as it stands. An empty `tmpl` yields a single CR LF.
std::string fill_template(std::string_view tmpl,
                          std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out;
    // `at` is the start of the current element. When no further "|" follows it, the rest of the
    // text is the last element; for example, "a|b|" gives "a", "b" and "", written as
    // "a\r\nb\r\n\r\n".
    size_t at = 0;
    for (;;) {
        const size_t end = tmpl.find('|', at);
        std::string_view element = tmpl.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        for (const auto& [placeholder, value] : values) {
            if (element == placeholder) {
                // The view now points into the value string held by the initializer list, which
                // lives for the whole call, so it stays valid until add_line copies it.
                element = value;
                break;
            }
        }
        add_line(out, element);
        // The loop returns only after the last element has been written, so the empty piece after
        // a trailing "|" still gets its CR LF and the output ends with a blank line.
        if (end == std::string_view::npos) return out;
        // `at` may now equal the template's size. find then returns npos and substr gives the
        // empty final element rather than failing.
        at = end + 1;
    }
}

}  // namespace vestra::accounts::ftp_stores
