#pragma once
// The texts the per-account stores are made from, elements joined by "|" (the
// last element, after the final "|", is empty). A writer replaces the elements
// that equal a placeholder below, whole, and writes every element followed by
// CR LF. Texts are UTF-8; sizes are in characters.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vestra::accounts::ftp_stores {

// The archive store's record of one account: 256 elements, 1902 characters.
extern const std::string_view archive_record_template;
namespace archive_placeholders {
inline constexpr std::string_view number = "ID号";
inline constexpr std::string_view name = "用户名";
inline constexpr std::string_view password = "密码";
inline constexpr std::string_view space = "空间大小";
inline constexpr std::string_view home = "路径";
}  // namespace archive_placeholders

// The account-ini store's file of one account: 47 lines, 949 characters.
extern const std::string_view account_ini_template;
namespace account_ini_placeholders {
inline constexpr std::string_view home = "AccessList0=/,路径,RWDA,FDMRI---";
inline constexpr std::string_view created = "CreationDate=创建时间";
inline constexpr std::string_view password = "Password=MD5:密码";
inline constexpr std::string_view expires = "ExpirationDate=日期";
inline constexpr std::string_view space = "QuotaMax=空间大小";
}  // namespace account_ini_placeholders

// The template split at "|", each element that equals a placeholder replaced by
// its value, every element followed by CR LF (the last, empty one too).
std::string fill_template(std::string_view tmpl,
                          std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace vestra::accounts::ftp_stores
