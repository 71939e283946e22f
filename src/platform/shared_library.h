#pragma once
// A shared library opened at run time instead of at load: for libraries whose own dependencies
// cost the start of every run while only one feature (the tray, the update check) needs them.

#include <optional>
#include <string>

#include "util/result.h"

namespace zv::platform {

class SharedLibrary {
public:
    // Opens the library by its file name, with its dependencies, or gives the loader's error
    // text. It stays loaded for the rest of the process: some of these libraries cannot be
    // unloaded safely, and the functions looked up in it stay valid.
    [[nodiscard]] static Result<SharedLibrary> open(const std::string& name);
    // The library when something has loaded it already; none when it is not in the process.
    [[nodiscard]] static std::optional<SharedLibrary> if_loaded(const std::string& name);

    // Points `function` at the library's function of that name; false when it has none.
    template <class Function>
    [[nodiscard]] bool find(const char* name, Function*& function) const {
        void* const address = symbol(name);
        if (address) function = reinterpret_cast<Function*>(address);
        return address != nullptr;
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    [[nodiscard]] void* symbol(const char* name) const;

    void* handle_;
};

}  // namespace zv::platform
