/*
 * Builds a ZIP archive with libzip from in-memory entries, either at a given path or through a
 * temporary file whose bytes are read back before it is removed.
 */
#include "support/zip_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include "support/platform_test_env.h"

namespace zv::test {

void write_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip_open " << error;
    for (auto const& entry : entries) {
        // The final 0 leaves the bytes owned by the entry. libzip reads them only in zip_close, so
        // entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        ASSERT_NE(source, nullptr);
        zip_int64_t const index =
            zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        auto const method = entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0),
                  0);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

std::string zip_bytes(const std::vector<ZipEntry>& entries) {
    char pattern[] = "/tmp/zv-zip-XXXXXX";
    int const fd = mkstemp(pattern);
    // mkstemp has created the file to reserve its name; write_zip reopens it by path and truncates
    // it.
    if (fd >= 0) close(fd);
    write_zip(pattern, entries);
    auto bytes = read_file(pattern);
    std::filesystem::remove(pattern);
    return bytes;
}

}  // namespace zv::test
