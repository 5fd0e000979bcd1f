#pragma once
// Libraries that few calls need (libcurl, the ODBC driver manager, libcrypt) are opened on
// first use, so that processes that never need them do not load them and all
// they depend on.
#include <cstdint>
#include <string>

namespace vestra::platform::library {

// Windows' "The specified module could not be found." as an HRESULT.
inline constexpr int32_t module_not_found = static_cast<int32_t>(0x8007007E);

// A shared library, open for the life of the process (what it hands out may
// outlive any caller).
class SharedLibrary {
public:
    // Raises base::Error(module_not_found) naming the file when it cannot be opened.
    explicit SharedLibrary(std::string file);

    // The function `symbol` of it, as `out`; raises the same when it has none.
    template <typename Function>
    void resolve(const char* symbol, Function& out) const {
        out = reinterpret_cast<Function>(address(symbol));
    }

    [[noreturn]] void fail(const std::string& why) const;

private:
    void* address(const char* symbol) const;

    std::string file_;
    void* handle_;
};

}  // namespace vestra::platform::library
