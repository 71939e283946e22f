#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/multipart.h"
#include "http/route.h"
#include "http/upload_form.h"

namespace zv::test {
namespace {

using zv::http::multipart_boundary;
using zv::http::MultipartReader;

constexpr char kBoundary[] = "XyZ";

struct FormPart {
    std::string headers;  // header lines, each ending in CRLF
    std::string data;
};

std::string field(const std::string& name) {
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
}
std::string file_field(const std::string& name, const std::string& file_name) {
    return "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file_name +
           "\"\r\nContent-Type: application/octet-stream\r\n";
}

std::string form(const std::vector<FormPart>& parts) {
    std::string body;
    for (auto const& p : parts)
        body += std::string("--") + kBoundary + "\r\n" + p.headers + "\r\n" + p.data + "\r\n";
    return body + "--" + kBoundary + "--\r\n";
}

TEST(MultipartBoundary, ReadsTheBoundaryParameter) {
    struct Case {
        const char* content_type;
        std::optional<std::string> expected;
    };
    std::string const seventy(70, 'a');
    Case const cases[] = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data; charset=utf-8; BOUNDARY=----WebKit123", "----WebKit123"},
        {"multipart/form-data; boundary=\"with space\"", "with space"},
        {"multipart/form-data;boundary=x", "x"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=\"\"", std::nullopt},
        {"multipart/form-data; charset=utf-8", std::nullopt},
        {"multipart/mixed; boundary=abc", std::nullopt},
        {"application/json", std::nullopt},
        {"", std::nullopt},
        {"multipart/form-data; boundary=\"a\tb\"", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(multipart_boundary(c.content_type), c.expected) << c.content_type;
    EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=" + seventy), seventy);
    EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=" + seventy + "a"), std::nullopt);
}

TEST(MultipartBoundary, RequestWithoutBoundaryGetsTheFrameworkRejection) {
    zv::http::Request request;
    request.headers = {{"Content-Type", "multipart/form-data"}};
    auto reader = zv::http::multipart_reader(request);
    ASSERT_FALSE(reader);
    EXPECT_EQ(reader.error().status, 400u);
    EXPECT_EQ(reader.error().body, "Invalid `boundary` for `multipart/form-data` request");
    EXPECT_EQ(reader.error().find_header("Content-Type"), "text/plain; charset=utf-8");

    request.headers = {{"content-type", "multipart/form-data; boundary=XyZ"}};
    request.body = form({{field("a"), "1"}});
    EXPECT_TRUE(zv::http::multipart_reader(request));
}

TEST(MultipartReader, GivesPartsInBodyOrder) {
    std::string const body =
        "preamble to ignore\r\n" + form({{field("kind"), "official"},
                                         {file_field("file", "Stamp.PNG"), "a\r\nb--XyZ c\r\n"},
                                         {"Content-Disposition: form-data; name=\"q\"; "
                                          "filename=\"say \\\"hi\\\".png\"\r\n",
                                          ""},
                                         {"X-Other: 1\r\n", "no name"}});
    MultipartReader reader(body, kBoundary);

    auto p1 = reader.next_part();
    ASSERT_TRUE(p1 && p1->has_value());
    EXPECT_EQ((*p1)->name, "kind");
    EXPECT_FALSE((*p1)->file_name.has_value());
    EXPECT_EQ(*reader.read_data(), "official");

    auto p2 = reader.next_part();
    ASSERT_TRUE(p2 && p2->has_value());
    EXPECT_EQ((*p2)->name, "file");
    EXPECT_EQ((*p2)->file_name, "Stamp.PNG");
    EXPECT_EQ((*p2)->content_type, "application/octet-stream");
    // A boundary inside the data that is not at a line start is data.
    EXPECT_EQ(*reader.read_data(), "a\r\nb--XyZ c\r\n");

    auto p3 = reader.next_part();  // its (empty) data is skipped unread
    ASSERT_TRUE(p3 && p3->has_value());
    EXPECT_EQ((*p3)->file_name, "say \"hi\".png");

    auto p4 = reader.next_part();
    ASSERT_TRUE(p4 && p4->has_value());
    EXPECT_EQ((*p4)->name, "");
    EXPECT_EQ(*reader.read_data(), "no name");

    auto end = reader.next_part();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());
}

TEST(MultipartReader, ReportsTruncationWhereItHappens) {
    std::string const whole =
        form({{field("a"), "first"}, {file_field("file", "x.png"), "second"}});
    auto const second_headers = whole.find("Content-Disposition", whole.find("first"));
    auto const second_data = whole.find("second");

    struct Case {
        const char* what;
        std::string body;
        int parts_read;      // parts whose data was read before the failure
        bool fails_in_data;  // the failure comes from read_data, not next_part
    };
    Case const cases[] = {
        {"empty body", "", 0, false},
        {"no boundary at all", "just text", 0, false},
        {"inside the first part's data", whole.substr(0, whole.find("first") + 3), 0, true},
        {"right after a delimiter", whole.substr(0, second_headers - 2), 1, false},
        {"after the delimiter's line break", whole.substr(0, second_headers), 1, false},
        {"inside the second part's headers", whole.substr(0, second_headers + 10), 1, false},
        {"inside the second part's data", whole.substr(0, second_data + 3), 1, true},
        {"without the closing delimiter", whole.substr(0, whole.rfind("\r\n--XyZ--")), 1, true},
        {"garbage after a delimiter", std::string("--XyZ?\r\n") + field("a") + "\r\nx\r\n--XyZ--",
         0, false},
    };
    for (auto const& c : cases) {
        MultipartReader reader(c.body, kBoundary);
        int read = 0;
        bool failed_in_data = false;
        bool failed = false;
        for (;;) {
            auto part = reader.next_part();
            if (!part) {
                failed = true;
                EXPECT_FALSE(part.error().empty());
                break;
            }
            if (!part->has_value()) break;
            auto data = reader.read_data();
            if (!data) {
                failed = failed_in_data = true;
                break;
            }
            ++read;
        }
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(read, c.parts_read) << c.what;
        EXPECT_EQ(failed_in_data, c.fails_in_data) << c.what;
        EXPECT_FALSE(reader.next_part()) << c.what << ": a failed reader stays failed";
    }
}

TEST(MultipartReader, EmptyFormAndClosingDelimiterAtOnce) {
    MultipartReader reader("--XyZ--\r\n", kBoundary);
    auto part = reader.next_part();
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->has_value());
}

// What reading a whole body gives, as text: each part's name, file name and data, and where
// the reading failed.
std::string transcript(MultipartReader reader) {
    std::string out;
    for (;;) {
        auto part = reader.next_part();
        if (!part) return out + "failed: " + part.error();
        if (!part->has_value()) return out + "end";
        out += (*part)->name + "|" + (*part)->file_name.value_or("-") + "|";
        auto data = reader.read_data();
        if (!data) return out + "failed in data: " + data.error();
        out += std::string(*data) + "\n";
    }
}

// The delimiters found while a body arrives, in pieces of any size, are the ones a search of
// the whole body finds, and a reader given them reads what a reader without them reads.
TEST(MultipartReader, DelimitersFoundWhileReadingGiveTheSameParts) {
    std::string const whole = form({{field("kind"), "official"},
                                    {file_field("file", "a.png"), "a\r\n--XyZ\r\n--Xy"},
                                    {field("x"), "\r\n--X"}});
    std::string const delimiter = zv::http::multipart_delimiter(kBoundary);
    std::string const bodies[] = {
        whole,
        "preamble\r\n--XyZ\r\n" + field("a") + "\r\nv\r\n--XyZ--",
        whole.substr(0, whole.size() / 2),  // cut short: the failure must be the same too
        "",
        "\r\n--XyZ\r\n--XyZ\r\n--XyZ--",  // delimiters back to back
    };
    for (auto const& body : bodies) {
        std::vector<std::size_t> expected;
        for (auto at = body.find(delimiter); at != std::string::npos;
             at = body.find(delimiter, at + 1))
            expected.push_back(at);
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, body.size()}) {
            zv::http::DelimiterIndex index(delimiter);
            for (std::size_t end = 0; end < body.size(); end += std::max<std::size_t>(piece, 1))
                index.scan(std::string_view(body).substr(0, end));
            index.scan(body);
            ASSERT_TRUE(index.covers(body.size()));
            std::vector<std::size_t> found;
            for (auto at = index.next(0); at != std::string::npos; at = index.next(at + 1))
                found.push_back(at);
            EXPECT_EQ(found, expected) << body << " in pieces of " << piece;
            EXPECT_EQ(transcript(MultipartReader(body, kBoundary, &index)),
                      transcript(MultipartReader(body, kBoundary)))
                << body << " in pieces of " << piece;
        }
    }
}

// --- the shared upload form ---

zv::http::UploadFormRules seal_rules() {
    return {"读取上传数据失败: ", true, {"kind", "name"}};
}

zv::Result<zv::http::UploadForm, zv::AppError> read_form(const std::string& body,
                                                         const zv::http::UploadFormRules& rules) {
    MultipartReader reader(body, kBoundary);
    return zv::http::read_upload_form(reader, rules);
}

TEST(UploadForm, FileSizeLimitIsTenMebibytesInclusive) {
    std::string const exact(zv::http::kUploadFileLimit, 'p');
    std::string const body = form({{file_field("file", "a.png"), exact}});
    auto accepted = read_form(body, seal_rules());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->file->bytes.size(), 10'485'760u);

    auto refused = read_form(form({{file_field("file", "a.png"), exact + "p"}}), seal_rules());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 400u);
    EXPECT_EQ(refused.error().message, "文件不能超过 10MB");
}

TEST(UploadForm, TheCasesOfTheFilePart) {
    struct Case {
        const char* what;
        std::vector<FormPart> parts;
        bool refuse_empty;
        std::string error;  // "" for success
        bool has_file;
        std::string file_name;
        std::string bytes;
    };
    Case const cases[] = {
        {"empty file first",
         {{file_field("file", "a.png"), ""}, {file_field("file", "b.png"), "B"}},
         true,
         "文件为空",
         false,
         "",
         ""},
        {"empty file allowed", {{file_field("file", "a.png"), ""}}, false, "", true, "a.png", ""},
        {"last file wins",
         {{file_field("file", "a.png"), "A"}, {file_field("file", "b.jpg"), "B"}},
         true,
         "",
         true,
         "b.jpg",
         "B"},
        {"file without a file name", {{field("file"), "X"}}, true, "", true, "", "X"},
        {"name compared exactly", {{file_field("File", "a.png"), "A"}}, true, "", false, "", ""},
    };
    for (auto const& c : cases) {
        auto rules = seal_rules();
        rules.refuse_empty_file = c.refuse_empty;
        std::string const body = form(c.parts);
        auto result = read_form(body, rules);
        if (!c.error.empty()) {
            ASSERT_FALSE(result) << c.what;
            EXPECT_EQ(result.error().message, c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(result) << c.what;
        ASSERT_EQ(result->file.has_value(), c.has_file) << c.what;
        if (!c.has_file) continue;
        EXPECT_EQ(result->file->file_name, c.file_name) << c.what;
        EXPECT_EQ(result->file->bytes, c.bytes) << c.what;
    }
}

TEST(UploadForm, TextPartsLastWinsAndUnreadableTextIsEmpty) {
    std::string const body = form({{field("name"), "one"},
                                   {field("kind"), "\xFF\xFE"},
                                   {field("name"), " two "},
                                   {field("other"), "ignored"}});
    auto result = read_form(body, seal_rules());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text("name"), " two ");
    EXPECT_EQ(result->text("kind"), "");
    EXPECT_EQ(result->text("other"), std::nullopt);
    EXPECT_FALSE(result->file.has_value());
}

TEST(UploadForm, ReadErrorsCarryTheRouteTexts) {
    std::string const whole =
        form({{field("kind"), "official"}, {file_field("file", "a.png"), "PNGDATA"}});
    auto in_file = read_form(whole.substr(0, whole.find("PNGDATA") + 3), seal_rules());
    ASSERT_FALSE(in_file);
    EXPECT_TRUE(in_file.error().message.starts_with("读取文件失败: ")) << in_file.error().message;

    // Truncated inside a text part: its own read error is ignored, the next part fails.
    auto in_text = read_form(whole.substr(0, whole.find("official") + 2), seal_rules());
    ASSERT_FALSE(in_text);
    EXPECT_TRUE(in_text.error().message.starts_with("读取上传数据失败: "))
        << in_text.error().message;

    auto import_rules = zv::http::UploadFormRules{"读取上传失败: ", false, {}};
    auto between = read_form(
        whole.substr(0, whole.find("Content-Disposition", whole.find("official"))), import_rules);
    ASSERT_FALSE(between);
    EXPECT_TRUE(between.error().message.starts_with("读取上传失败: ")) << between.error().message;
}

}  // namespace
}  // namespace zv::test
