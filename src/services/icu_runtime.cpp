// ICU loaded at its first use instead of at every start: its two libraries (the code and the
// 30 MB of data) cost each start more than the rest of the program's loading. The code calls
// the functions of the ICU headers as usual; the definitions here forward each call to the
// loaded library. Where it cannot be loaded, the functions that begin work fail the way ICU
// reports a missing resource.

#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <cstdlib>

#include "platform/shared_library.h"

namespace {

// The headers rename each function to its versioned symbol (ucnv_open to ucnv_open_72); the
// library exports only those names.
#define ZV_ICU_TEXT(x) #x
#define ZV_ICU_NAME(x) ZV_ICU_TEXT(x)

constexpr char kIcuLibrary[] = "libicuuc.so." U_ICU_VERSION_SHORT;

// Every function of ICU the program calls.
#define ZV_ICU_FUNCTIONS(X) \
    X(ucasemap_open)        \
    X(ucasemap_close)       \
    X(ucasemap_utf8ToLower) \
    X(ucnv_open)            \
    X(ucnv_close)           \
    X(ucnv_toUChars)        \
    X(u_strToUTF8)

struct IcuLibrary {
#define ZV_ICU_POINTER(name) decltype(&::name) name = nullptr;
    ZV_ICU_FUNCTIONS(ZV_ICU_POINTER)
#undef ZV_ICU_POINTER
};

// Loaded and looked up once for the process, at the first call; null when it could not be.
const IcuLibrary* loaded() {
    static IcuLibrary const* const result = []() -> IcuLibrary const* {
        static IcuLibrary library;
        auto opened = zv::platform::SharedLibrary::open(kIcuLibrary);
        if (!opened) return nullptr;
#define ZV_ICU_LOOKUP(name) \
    if (!opened->find(ZV_ICU_NAME(name), library.name)) return nullptr;
        ZV_ICU_FUNCTIONS(ZV_ICU_LOOKUP)
#undef ZV_ICU_LOOKUP
        return &library;
    }();
    return result;
}

// For the functions that take a case map or a converter: each of those exists only because
// an earlier call loaded the library.
const IcuLibrary& loaded_icu() {
    auto const* functions = loaded();
    if (!functions) std::abort();
    return *functions;
}

bool missing(UErrorCode* status) {
    if (loaded()) return false;
    if (status && U_SUCCESS(*status)) *status = U_MISSING_RESOURCE_ERROR;
    return true;
}

}  // namespace

extern "C" {

// ---- Where work begins: these fail without the library ----

UCaseMap* ucasemap_open(const char* locale, uint32_t options, UErrorCode* status) {
    if (missing(status)) return nullptr;
    return loaded_icu().ucasemap_open(locale, options, status);
}

UConverter* ucnv_open(const char* name, UErrorCode* status) {
    if (missing(status)) return nullptr;
    return loaded_icu().ucnv_open(name, status);
}

char* u_strToUTF8(char* dest, int32_t capacity, int32_t* length, const UChar* src,
                  int32_t src_length, UErrorCode* status) {
    if (missing(status)) return nullptr;
    return loaded_icu().u_strToUTF8(dest, capacity, length, src, src_length, status);
}

// ---- On a case map or a converter of the loaded library ----

void ucasemap_close(UCaseMap* map) {
    if (map) loaded_icu().ucasemap_close(map);
}

int32_t ucasemap_utf8ToLower(const UCaseMap* map, char* dest, int32_t capacity, const char* src,
                             int32_t src_length, UErrorCode* status) {
    return loaded_icu().ucasemap_utf8ToLower(map, dest, capacity, src, src_length, status);
}

void ucnv_close(UConverter* converter) {
    if (converter) loaded_icu().ucnv_close(converter);
}

int32_t ucnv_toUChars(UConverter* converter, UChar* dest, int32_t capacity, const char* src,
                      int32_t src_length, UErrorCode* status) {
    return loaded_icu().ucnv_toUChars(converter, dest, capacity, src, src_length, status);
}

}  // extern "C"
