// libzip comes at its first use, through the forwarding functions, and behaves as linked.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "services/spreadsheet/zip_archive.h"
#include "support/zip_builder.h"

namespace zv::test {
namespace {

TEST(ZipRuntime, ArchivesAreWrittenAndReadThroughTheLoadedLibrary) {
    auto const bytes = zip_bytes({{"a.txt", "first"}, {"b/c.xml", std::string(5000, 'x')}});
    // The archive is opened from memory; no file is involved.
    auto archive = services::spreadsheet::ZipArchive::open(bytes);
    ASSERT_TRUE(archive) << archive.error();
    auto const second = archive->read("b/c.xml", 1 << 20);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, std::string(5000, 'x'));
    // A name the archive does not hold gives an error, not an empty text.
    EXPECT_FALSE(archive->read("missing.txt", 1 << 20));
    // With RTLD_NOLOAD a handle comes back only if the library is already loaded, which the calls
    // above must have caused.
    EXPECT_NE(dlopen("libzip.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(ZipRuntime, ErrorsKeepLibzipsCodesAndTexts) {
    zip_error_t error;
    zip_error_init_with_code(&error, ZIP_ER_NOZIP);
    EXPECT_EQ(zip_error_code_zip(&error), ZIP_ER_NOZIP);
    EXPECT_STREQ(zip_error_strerror(&error), "Not a zip archive");
    zip_error_fini(&error);

    std::string const not_an_archive = "plain text, no zip at all";
    zip_error_init(&error);
    // The 0 leaves the bytes with the string, which therefore has to outlive the source.
    zip_source_t* source =
        zip_source_buffer_create(not_an_archive.data(), not_an_archive.size(), 0, &error);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(zip_open_from_source(source, ZIP_RDONLY, &error), nullptr);
    EXPECT_EQ(zip_error_code_zip(&error), ZIP_ER_NOZIP);
    // A failed open does not take over the source, so it must be freed here; after a successful
    // one the archive would own it.
    zip_source_free(source);
    zip_error_fini(&error);
}

}  // namespace
}  // namespace zv::test
