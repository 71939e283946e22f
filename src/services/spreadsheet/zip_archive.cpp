#include "services/spreadsheet/zip_archive.h"

#include <array>

namespace zv::services::spreadsheet {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string libzip_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string too_large(std::string_view name, std::size_t limit) {
    return "entry " + std::string(name) + " inflates past " + std::to_string(limit) + " bytes";
}

}  // namespace

Result<ZipArchive> ZipArchive::open(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail("cannot read the archive: " + text);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail("cannot read the archive: " + text);
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
}

bool ZipArchive::contains(std::string_view name) const {
    return zip_name_locate(archive_.get(), std::string(name).c_str(), ZIP_FL_NOCASE) >= 0;
}

Result<std::string> ZipArchive::read(std::string_view name, std::size_t limit) const {
    std::string content;
    auto status = stream(name, limit, [&content](std::string_view chunk) -> Status {
        content.append(chunk);
        return {};
    });
    if (!status) return fail(std::move(status.error()));
    return content;
}

Status ZipArchive::stream(std::string_view name, std::size_t limit, const ChunkSink& sink) const {
    std::string const entry_name(name);
    zip_int64_t const index = zip_name_locate(archive_.get(), entry_name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return fail("missing entry " + entry_name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        return fail("cannot read entry " + entry_name);
    // The declared size is only a first check: the inflated bytes are counted as they come.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) return fail(too_large(name, limit));

    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        return fail("cannot open entry " + entry_name + ": " +
                    libzip_error_text(zip_error_code_zip(zip_get_error(archive_.get()))));
    }
    std::array<char, kChunkBytes> buffer{};
    std::size_t total = 0;
    for (;;) {
        zip_int64_t const n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            return fail("cannot read entry " + entry_name + ": " +
                        zip_error_strerror(zip_file_get_error(file.get())));
        if (n == 0) return {};
        total += static_cast<std::size_t>(n);
        if (total > limit) return fail(too_large(name, limit));
        auto status = sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        if (!status) return status;
    }
}

}  // namespace zv::services::spreadsheet
