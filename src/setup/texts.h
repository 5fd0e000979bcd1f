/*
 * Holds every fixed text of the setup tool as UTF-8 string views, so the presenters and windows
 * refer to them by name. In button texts, the "&" before a letter makes Qt give that letter an Alt
 * shortcut. Some texts are compared as well as shown: AccessForm tests the master box against
 * kAnyMasterPlaceholder, and Startup looks for kLockFileName in the tool's folder.
 */
#pragma once
// Every text the setup tool shows or writes.
#include <string_view>

namespace vestra::setup::texts {

// Title of every box that QtDesktop::message shows, and of the box shown when the machine cannot
// be opened at start-up.
inline constexpr std::string_view kMessageTitle = "Vestra虚拟主机管理系统-被控端";
// The start-up window: the blanks wrap the second sentence onto a second line.
inline constexpr std::string_view kLoading =
    "Vestra虚拟主机管理系统-控制端                          正在加载,读取数据,请稍候。";
// Label of AccessWindow's Command3, which opens the product site.
inline constexpr std::string_view kSiteButton = "官方网站(&W)";
inline constexpr std::string_view kCloseButton = "关闭(&X)";

// Access settings window.
inline constexpr std::string_view kAccessCaption = "Vestra虚拟主机管理系统-被控端";
inline constexpr std::string_view kAccessFrame = "被控参数设置";
inline constexpr std::string_view kMasterLabel = "主控IP地址：";
inline constexpr std::string_view kPasswordLabel = "访问密码：";
inline constexpr std::string_view kAccessNote = "注：设置主控IP地址,可以增强主机安全性(推荐设置)。";
inline constexpr std::string_view kSetButton = "设置(&O)";
// AccessForm::set treats this exact text, or an empty box, as "any master". Changing the wording
// therefore changes which input counts as unset.
inline constexpr std::string_view kAnyMasterPlaceholder = "允许所有IP访问";
inline constexpr std::string_view kPasswordMissing = "请输入访问密码.";
inline constexpr std::string_view kMasterMalformed = "主控IP地址，格式错误.";
// Shown with no icon after a successful write; the two messages above it use the information icon.
inline constexpr std::string_view kAccessSaved = "被控端设置成功!";

// Install wizard.
inline constexpr std::string_view kWizardCaption = "被控端安装设置";
inline constexpr std::string_view kWizardFrame = "软件安装设置";
inline constexpr std::string_view kAddressLabel = "网址/IP地址：";
inline constexpr std::string_view kPortLabel = "端口：";
inline constexpr std::string_view kUserLabel = "IIS访问用户：";
inline constexpr std::string_view kUserPasswordLabel = "IIS访问密码：";
inline constexpr std::string_view kQuotaOn = "开启磁盘配额";
inline constexpr std::string_view kQuotaOff = "文件服务器资源管理器(推荐)";
inline constexpr std::string_view kWizardNote = "注：网址/IP地址 为空 默认为本机IP地址。";
inline constexpr std::string_view kNextButton = "下一步(&N)";
inline constexpr std::string_view kDefaultPort = "999";

inline constexpr std::string_view kUserTooShort = "IIS访问用户名小于6个字母.";
inline constexpr std::string_view kPasswordTooShort = "IIS访问密码小于6个字母.";
inline constexpr std::string_view kPortEmpty = "端口不能为空.";
inline constexpr std::string_view kPortNotDigits = "端口只能为0-9的数字.";
inline constexpr std::string_view kPortOutOfRange = "端口只能为1-65535之间的数字.";
inline constexpr std::string_view kParamsMissing = "AppCLISID.ini文件不存在，不能安装设置.";

inline constexpr std::string_view kPreparing = "程序正在准备运行安装,请稍候...";
inline constexpr std::string_view kCreatingAccount = "程序正在创建用户名和密码,请稍候...";
inline constexpr std::string_view kGrantingRights = "程序正在设置被控站点目录权限,请稍候...";
inline constexpr std::string_view kSettingAnonymous = "程序正在设置被控站点匿名访问用户,请稍候...";
inline constexpr std::string_view kSettingBinding = "程序正在设置访问网址,请稍候...";
inline constexpr std::string_view kQuotaEnabling = "程序正在开启磁盘配额,请稍候...";
inline constexpr std::string_view kQuotaDisabling = "程序正在关闭磁盘配额,请稍候...";
inline constexpr std::string_view kSettingRole = "程序正在设置COM+应用程序访问权限,请稍候...";
inline constexpr std::string_view kSaving = "程序正在保存设置,请稍候...";
inline constexpr std::string_view kFinished = "程序已完成所有设置...";

// The access account the wizard creates.
inline constexpr std::string_view kAccountFullName = "Vestra虚拟主机被控端账号";
inline constexpr std::string_view kAccountDescription = "Vestra虚拟主机管理系统-被控端 创建于:";

// Files of the tool's folder.
inline constexpr std::string_view kLockFileName = "vestrahost.look";
inline constexpr std::string_view kLockFileText = "******被控锁定文件，建议您不要删除******";
// install_params.cpp spells this name out in its own error text, so renaming the file means
// changing both places.
inline constexpr std::string_view kParamsFileName = "AppCLISID.ini";
inline constexpr std::string_view kSiteFolder = "web";

}  // namespace vestra::setup::texts
