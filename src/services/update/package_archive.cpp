#include "services/update/package_archive.h"

#include <zip.h>

#include <cstdio>

#include "services/update/c_file.h"

namespace zv::services::update {

namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;
constexpr char kEscapingName[] = "entry name leaves the package folder: ";

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

[[nodiscard]] Failure<ExtractFailure> failed(ExtractStep step, std::string text) {
    return fail(ExtractFailure{step, std::move(text)});
}

// The text of a libzip error, which is released afterwards.
[[nodiscard]] std::string take_error_text(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

[[nodiscard]] std::string archive_error_text(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

// The first escaping entry name, empty when every name stays inside.
[[nodiscard]] std::string first_escaping_name(zip_t* archive) {
    zip_int64_t const count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        char const* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name && is_escaping_entry_name(name)) return name;
    }
    return {};
}

[[nodiscard]] Result<void, ExtractFailure> copy_entry(zip_file_t* entry, std::FILE* out) {
    std::string block(kCopyBlock, '\0');
    while (true) {
        zip_int64_t const got = zip_fread(entry, block.data(), block.size());
        if (got < 0)
            return failed(ExtractStep::CopyEntry, zip_error_strerror(zip_file_get_error(entry)));
        if (got == 0) return {};  // the end: the CRC-32 was checked on the way there
        auto const size = static_cast<std::size_t>(got);
        if (std::fwrite(block.data(), 1, size, out) != size)
            return failed(ExtractStep::CopyEntry, errno_message());
    }
}

}  // namespace

bool is_escaping_entry_name(std::string_view name) {
    if (name.empty()) return false;
    if (name.front() == '/' || name.front() == '\\') return true;
    bool const drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (drive) return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto const end = name.find_first_of("/\\", start);
        auto const piece = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (piece == "..") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

Result<void, ExtractFailure> extract_entry(const std::filesystem::path& package,
                                           std::string_view entry_name,
                                           const std::filesystem::path& destination) {
    // Opened here so that a missing or unreadable file is told apart from a damaged archive.
    std::FILE* file = std::fopen(package.c_str(), "rb");
    if (!file) return failed(ExtractStep::OpenPackage, errno_message());
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);  // owns the file
    if (!source) {
        std::fclose(file);
        return failed(ExtractStep::OpenPackage, take_error_text(error));
    }
    Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source);
        return failed(ExtractStep::ReadArchive, take_error_text(error));
    }
    zip_error_fini(&error);
    if (auto escaping = first_escaping_name(archive.get()); !escaping.empty())
        return failed(ExtractStep::ReadArchive, kEscapingName + escaping);

    std::string const name(entry_name);
    zip_int64_t const index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return failed(ExtractStep::FindEntry, archive_error_text(archive.get()));
    Entry entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) return failed(ExtractStep::FindEntry, archive_error_text(archive.get()));

    CFile out(std::fopen(destination.c_str(), "wb"));
    if (!out) return failed(ExtractStep::CreateFile, errno_message());
    if (auto copied = copy_entry(entry.get(), out.get()); !copied) return copied;
    if (std::fclose(out.release()) != 0) return failed(ExtractStep::CopyEntry, errno_message());
    return {};
}

}  // namespace zv::services::update
