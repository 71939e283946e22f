// libzip loaded at its first use instead of at every start: with what it needs (libcrypto
// among it) it cost a start more than all the other libraries together. The code calls the
// functions of <zip.h> as usual; the definitions here forward each call to the loaded library.
// Where it cannot be loaded, the functions that begin work (opening, making a source) fail the
// way libzip reports a failure, and the error text is the loader's.

#include <zip.h>

#include <cstdlib>
#include <string>

#include "platform/shared_library.h"

namespace {

// The name includes the ABI version, because the pointer types below come from the <zip.h> this is
// built with; a library with another ABI could take different arguments behind the same function
// names.
constexpr char kZipLibrary[] = "libzip.so.4";

// Every function of libzip the program calls.
#define ZV_ZIP_FUNCTIONS(X)             \
    X(zip_close)                        \
    X(zip_discard)                      \
    X(zip_error_code_zip)               \
    X(zip_error_fini)                   \
    X(zip_error_init)                   \
    X(zip_error_init_with_code)         \
    X(zip_error_strerror)               \
    X(zip_fclose)                       \
    X(zip_file_add)                     \
    X(zip_file_get_error)               \
    X(zip_file_set_dostime)             \
    X(zip_file_set_external_attributes) \
    X(zip_fopen_index)                  \
    X(zip_fread)                        \
    X(zip_get_error)                    \
    X(zip_get_name)                     \
    X(zip_get_num_entries)              \
    X(zip_name_locate)                  \
    X(zip_open)                         \
    X(zip_open_from_source)             \
    X(zip_set_file_compression)         \
    X(zip_source_buffer)                \
    X(zip_source_buffer_create)         \
    X(zip_source_close)                 \
    X(zip_source_error)                 \
    X(zip_source_filep_create)          \
    X(zip_source_free)                  \
    X(zip_source_keep)                  \
    X(zip_source_open)                  \
    X(zip_source_read)                  \
    X(zip_source_seek)                  \
    X(zip_source_stat)                  \
    X(zip_source_tell)                  \
    X(zip_stat_index)                   \
    X(zip_stat_init)                    \
    X(zip_strerror)

// One pointer for each name in the list above, with the type of the function that <zip.h> declares
// under that name. decltype does not evaluate its operand, so taking the address there needs no
// definition of the function. A forwarder can only be written for a name that is in the list.
struct ZipLibrary {
#define ZV_ZIP_POINTER(name) decltype(&::name) name = nullptr;
    ZV_ZIP_FUNCTIONS(ZV_ZIP_POINTER)
#undef ZV_ZIP_POINTER
};

// The outcome of the one attempt to load: either `functions` is set and `error` is empty, or
// `functions` is null and `error` says why.
struct Loaded {
    const ZipLibrary* functions = nullptr;  // null when the library could not be loaded
    std::string error;
};

// Loaded and looked up once for the process, at the first call.
const Loaded& loaded() {
    // Initialising a function-local static runs once even when several threads arrive together;
    // the others wait for it. A failure is kept as well, so a library that could not be loaded is
    // not tried again until the process restarts.
    static Loaded const result = [] {
        // Static because the result keeps a pointer to it after the lambda has returned.
        static ZipLibrary library;
        auto opened = zv::platform::SharedLibrary::open(kZipLibrary);
        if (!opened) return Loaded{nullptr, std::move(opened).error()};
// One missing function fails the whole load, even when others were already found. A non-null
// `functions` therefore means that every pointer in the table was looked up successfully, and the
// forwarders need not test theirs.
#define ZV_ZIP_LOOKUP(name)                 \
    if (!opened->find(#name, library.name)) \
        return Loaded{nullptr, std::string(kZipLibrary) + ": no " #name};
        ZV_ZIP_FUNCTIONS(ZV_ZIP_LOOKUP)
#undef ZV_ZIP_LOOKUP
        return Loaded{&library, {}};
    }();
    return result;
}

// For the functions that take an archive, a source or a file: each of those exists only
// because an earlier call loaded the library.
const ZipLibrary& loaded_zip() {
    // A null table here means a caller passed a handle that no successful call could have
    // produced. There is no error value that fits all the forwarders, so the process stops instead
    // of calling through a null pointer.
    auto const* functions = loaded().functions;
    if (!functions) std::abort();
    return *functions;
}

// Fills the caller's error by hand when there is no library to do it. A null `error` is accepted,
// since the functions that make a source take it as optional. The string stays null, so nothing is
// allocated that zip_error_fini would have to free.
void set_error(zip_error_t* error, int code) {
    if (!error) return;
    error->zip_err = code;
    error->sys_err = 0;
    error->str = nullptr;
}

}  // namespace

extern "C" {

// ---- Where work begins: these work, or fail as libzip does, without the library ----

void zip_error_init(zip_error_t* error) {
    // `z->zip_error_init` is the pointer in the table, not this function of the same name, so the
    // call does not recurse. The same holds for each forwarder below.
    if (auto const* z = loaded().functions) return z->zip_error_init(error);
    set_error(error, ZIP_ER_OK);
}

void zip_error_init_with_code(zip_error_t* error, int code) {
    if (auto const* z = loaded().functions) return z->zip_error_init_with_code(error, code);
    set_error(error, code);
}

void zip_error_fini(zip_error_t* error) {
    // Without the library the error was filled by set_error and owns no memory, so there is
    // nothing to do.
    if (auto const* z = loaded().functions) z->zip_error_fini(error);
}

int zip_error_code_zip(const zip_error_t* error) {
    // Without the library this reads back the code that set_error stored, for instance
    // ZIP_ER_INTERNAL after a failed zip_source_buffer_create.
    if (auto const* z = loaded().functions) return z->zip_error_code_zip(error);
    return error->zip_err;
}

// Without the library the text is the reason for the failed load, whatever code the error holds.
// It belongs to the static result, so the pointer stays valid after the error is finished.
const char* zip_error_strerror(zip_error_t* error) {
    if (auto const* z = loaded().functions) return z->zip_error_strerror(error);
    return loaded().error.c_str();
}

// The fallback leaves `valid` at zero, which marks no field as filled in; index and time get
// values that cannot be taken for a real entry's.
void zip_stat_init(zip_stat_t* stat) {
    if (auto const* z = loaded().functions) return z->zip_stat_init(stat);
    *stat = zip_stat_t{};
    stat->index = ZIP_UINT64_MAX;
    stat->mtime = static_cast<time_t>(-1);
}

zip_t* zip_open(const char* path, int flags, int* error) {
    if (auto const* z = loaded().functions) return z->zip_open(path, flags, error);
    // zip_open reports through a plain int instead of a zip_error_t, so set_error does not apply.
    // The loader's text is still reached by making an error from this code and asking
    // zip_error_strerror.
    if (error) *error = ZIP_ER_INTERNAL;
    return nullptr;
}

zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int free_data,
                                       zip_error_t* error) {
    if (auto const* z = loaded().functions)
        return z->zip_source_buffer_create(data, length, free_data, error);
    // With a null result the caller still owns `data`, even if `free_data` was set: no source
    // exists that could free it.
    set_error(error, ZIP_ER_INTERNAL);
    return nullptr;
}

zip_source_t* zip_source_filep_create(FILE* file, zip_uint64_t start, zip_int64_t length,
                                      zip_error_t* error) {
    if (auto const* z = loaded().functions)
        return z->zip_source_filep_create(file, start, length, error);
    // The FILE is not touched on this path; it stays open and remains the caller's to close.
    set_error(error, ZIP_ER_INTERNAL);
    return nullptr;
}

void zip_source_free(zip_source_t* source) {
    // The null test comes before loaded_zip(), so cleanup code may pass on the null source of a
    // failed create without reaching the abort.
    if (source) loaded_zip().zip_source_free(source);
}

// ---- On an archive, a source or a file of the loaded library ----

int zip_close(zip_t* archive) {
    // A failed close leaves the archive open, and the caller must then end it with zip_discard.
    return loaded_zip().zip_close(archive);
}

void zip_discard(zip_t* archive) {
    // Ends the archive without writing its changes; the handle is invalid afterwards.
    loaded_zip().zip_discard(archive);
}

int zip_fclose(zip_file_t* file) {
    return loaded_zip().zip_fclose(file);
}

zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source,
                         zip_flags_t flags) {
    // On success the archive takes over the source. On a negative result it still belongs to the
    // caller, who has to free it.
    return loaded_zip().zip_file_add(archive, name, source, flags);
}

zip_error_t* zip_file_get_error(zip_file_t* file) {
    return loaded_zip().zip_file_get_error(file);
}

int zip_file_set_dostime(zip_t* archive, zip_uint64_t index, zip_uint16_t time, zip_uint16_t date,
                         zip_flags_t flags) {
    return loaded_zip().zip_file_set_dostime(archive, index, time, date, flags);
}

int zip_file_set_external_attributes(zip_t* archive, zip_uint64_t index, zip_flags_t flags,
                                     zip_uint8_t system, zip_uint32_t attributes) {
    return loaded_zip().zip_file_set_external_attributes(archive, index, flags, system, attributes);
}

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    return loaded_zip().zip_fopen_index(archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t length) {
    // The result is signed: a negative value is an error and zero the end of the entry, so test it
    // before using it as a length.
    return loaded_zip().zip_fread(file, buffer, length);
}

zip_error_t* zip_get_error(zip_t* archive) {
    return loaded_zip().zip_get_error(archive);
}

const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    return loaded_zip().zip_get_name(archive, index, flags);
}

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
    return loaded_zip().zip_get_num_entries(archive, flags);
}

zip_int64_t zip_name_locate(zip_t* archive, const char* name, zip_flags_t flags) {
    return loaded_zip().zip_name_locate(archive, name, flags);
}

zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
    // No fallback is needed although this opens an archive: its source can only come from a
    // library that is loaded. When it returns null the source is still the caller's.
    return loaded_zip().zip_open_from_source(source, flags, error);
}

int zip_set_file_compression(zip_t* archive, zip_uint64_t index, zip_int32_t method,
                             zip_uint32_t level) {
    return loaded_zip().zip_set_file_compression(archive, index, method, level);
}

zip_source_t* zip_source_buffer(zip_t* archive, const void* data, zip_uint64_t length,
                                int free_data) {
    // Unlike zip_source_buffer_create this takes an archive, which receives the error, so it
    // belongs with the functions that need the library already loaded.
    return loaded_zip().zip_source_buffer(archive, data, length, free_data);
}

int zip_source_close(zip_source_t* source) {
    return loaded_zip().zip_source_close(source);
}

zip_error_t* zip_source_error(zip_source_t* source) {
    return loaded_zip().zip_source_error(source);
}

void zip_source_keep(zip_source_t* source) {
    // Adds a reference, which one more zip_source_free has to balance. It lets a source outlive
    // the archive that took it over, for example to read back an archive built in memory.
    loaded_zip().zip_source_keep(source);
}

int zip_source_open(zip_source_t* source) {
    return loaded_zip().zip_source_open(source);
}

zip_int64_t zip_source_read(zip_source_t* source, void* buffer, zip_uint64_t length) {
    return loaded_zip().zip_source_read(source, buffer, length);
}

int zip_source_seek(zip_source_t* source, zip_int64_t offset, int whence) {
    return loaded_zip().zip_source_seek(source, offset, whence);
}

int zip_source_stat(zip_source_t* source, zip_stat_t* stat) {
    return loaded_zip().zip_source_stat(source, stat);
}

zip_int64_t zip_source_tell(zip_source_t* source) {
    return loaded_zip().zip_source_tell(source);
}

int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
    return loaded_zip().zip_stat_index(archive, index, flags, stat);
}

const char* zip_strerror(zip_t* archive) {
    return loaded_zip().zip_strerror(archive);
}

}  // extern "C"
