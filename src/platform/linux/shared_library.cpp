#include "platform/shared_library.h"

#include <dlfcn.h>

namespace zv::platform {

Result<SharedLibrary> SharedLibrary::open(const std::string& name) {
    // Local: the library's symbols stay out of the lookups of every other library.
    void* const handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        char const* error = dlerror();
        return fail(error ? std::string(error) : name + ": cannot be loaded");
    }
    return SharedLibrary(handle);
}

std::optional<SharedLibrary> SharedLibrary::if_loaded(const std::string& name) {
    void* const handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) return std::nullopt;
    return SharedLibrary(handle);
}

void* SharedLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace zv::platform
