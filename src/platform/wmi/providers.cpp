// The WMI classes the machine holds. A static registration in the core library
// would be dropped by the linker, so each provider is named here: declare its
// function and add it to the list.
#include "platform/wmi/provider_list.h"
#include "platform/wmi/syntax.h"

namespace vestra::platform::wmi {

Provider operating_system_provider();  // operating_system.cpp
Provider memory_provider();            // memory.cpp
Provider file_security_setting_provider();  // file_security_setting.cpp
Provider security_descriptor_provider();    // embedded_classes.cpp
Provider ace_provider();                    // embedded_classes.cpp
Provider trustee_provider();                // embedded_classes.cpp
Provider account_provider();                // account_classes.cpp
Provider sid_provider();                    // account_classes.cpp
Provider service_provider();                // service_class.cpp
Provider process_provider();                // process_class.cpp
Provider network_adapter_configuration_provider();  // network_adapter.cpp
Provider directory_provider();              // directory_classes.cpp
Provider subdirectory_provider();           // directory_classes.cpp
Provider quota_setting_provider();          // quota_setting_class.cpp

const std::vector<Provider>& provider_list() {
    static const std::vector<Provider> list = {
        operating_system_provider(),
        memory_provider(),
        file_security_setting_provider(),
        security_descriptor_provider(),
        ace_provider(),
        trustee_provider(),
        account_provider(),
        sid_provider(),
        service_provider(),
        process_provider(),
        network_adapter_configuration_provider(),
        directory_provider(), subdirectory_provider(), quota_setting_provider(),
    };
    return list;
}

const Provider* find_provider(std::string_view class_name) {
    for (const Provider& provider : provider_list())
        if (syntax::same_name(provider.class_name, class_name)) return &provider;
    return nullptr;
}

}  // namespace vestra::platform::wmi
