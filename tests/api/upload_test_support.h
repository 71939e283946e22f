#pragma once
// Helpers of the upload tests: multipart bodies, small PNG files, direct SQL on the server's
// database and the files of its uploads tree.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/repository.h"
#include "services/seal_image/png_encode.h"
#include "support/file_bytes.h"
#include "support/test_server.h"

namespace zv::test {

inline constexpr char kFormBoundary[] = "zvFormBoundary7MA4YWxk";

struct FormField {
    FormField(std::string field_name, std::string field_data)
        : name(std::move(field_name)), data(std::move(field_data)) {}
    FormField(std::string field_name, std::string field_data, std::string client_file_name)
        : name(std::move(field_name)),
          data(std::move(field_data)),
          file_name(std::move(client_file_name)) {}

    std::string name;
    std::string data;
    std::optional<std::string> file_name;  // a file part when set
};

inline std::string multipart_body(const std::vector<FormField>& fields) {
    std::string body;
    for (auto const& f : fields) {
        body += std::string("--") + kFormBoundary + "\r\nContent-Disposition: form-data; name=\"" +
                f.name + "\"";
        if (f.file_name)
            body += "; filename=\"" + *f.file_name + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + f.data + "\r\n";
    }
    return body + "--" + kFormBoundary + "--\r\n";
}

inline Headers multipart_headers() {
    return {{"Content-Type", std::string("multipart/form-data; boundary=") + kFormBoundary}};
}

inline HttpResult post_form(TestServer& server, const std::string& target,
                            const std::vector<FormField>& fields) {
    return server.request("POST", target, multipart_body(fields), multipart_headers());
}

// A PNG file of the image, as bytes.
inline std::string png_bytes(const services::seal_image::RgbaImage& image) {
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(services::seal_image::encode_png(image, file));
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

inline std::filesystem::path uploads_of(const TestServer& server) {
    return server.data_dir() / "uploads";
}

// Files under a folder of the uploads tree (0 when it does not exist).
inline std::size_t files_in(const std::filesystem::path& dir) {
    if (!std::filesystem::exists(dir)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

// Runs SQL with bound text arguments on the server's own database.
inline void exec_sql(TestServer& server, const std::string& sql,
                     const std::vector<std::string>& args = {}) {
    auto conn = server.state().db->acquire();
    ASSERT_TRUE(conn) << conn.error();
    auto stmt = (*conn)->prepare(sql);
    ASSERT_TRUE(stmt) << stmt.error();
    for (auto const& a : args) stmt->bind(a);
    auto r = stmt->run();
    ASSERT_TRUE(r) << r.error();
}

inline Json query_rows(TestServer& server, const std::string& sql) {
    auto conn = server.state().db->acquire();
    EXPECT_TRUE(conn);
    auto stmt = (*conn)->prepare(sql);
    EXPECT_TRUE(stmt);
    auto rows = db::rows_to_json(*stmt);
    EXPECT_TRUE(rows);
    return *rows;
}

}  // namespace zv::test
