#pragma once
// Our multipart/form-data reader over a buffered request body. The boundary check is the
// framework's own rejection; everything after it is read part by part, and the errors of
// that sequential reading are texts that each upload handler wraps into its own 400.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http/context.h"
#include "http/delimiter_index.h"
#include "http/request.h"
#include "util/result.h"

namespace zv::http {

inline constexpr char kInvalidBoundaryText[] =
    "Invalid `boundary` for `multipart/form-data` request";

// The boundary of a "multipart/form-data" content type; nullopt when the type is another
// or its boundary parameter is missing, empty, longer than 70 characters or not printable.
[[nodiscard]] std::optional<std::string> multipart_boundary(std::string_view content_type);

// What the headers of one part say.
struct PartHeader {
    std::string name;                      // form-field name, "" when the part names none
    std::optional<std::string> file_name;  // the client's file name, when the part has one
    std::string content_type;              // "" when the part has no Content-Type
};

class MultipartReader {
public:
    // `delimiters`, when it covers the whole body, saves looking through the body again.
    MultipartReader(std::string_view body, std::string boundary,
                    const DelimiterIndex* delimiters = nullptr);

    // The next part's headers; nullopt once the closing delimiter has been read. Data of the
    // current part that was not read is skipped. The error text says why no part could be
    // read (a truncated body, a malformed header section).
    [[nodiscard]] Result<std::optional<PartHeader>> next_part();

    // The current part's bytes, a view into the body. Fails when the body ends before the
    // part's closing delimiter. Each part's data can be read once.
    [[nodiscard]] Result<std::string_view> read_data();

private:
    enum class Stage { Start, InPart, BetweenParts, Done, Failed };

    [[nodiscard]] Result<void> skip_preamble();
    [[nodiscard]] Result<void> after_delimiter();
    [[nodiscard]] Result<PartHeader> read_header_section();
    [[nodiscard]] std::size_t next_delimiter(std::size_t from) const;

    std::string_view body_;
    std::string delimiter_;  // CRLF "--" boundary: what ends a part's data
    const DelimiterIndex* delimiters_ = nullptr;
    std::size_t pos_ = 0;
    Stage stage_ = Stage::Start;
};

// The reader for a request, or the framework's plain-text 400 when the request has no valid
// multipart/form-data boundary.
[[nodiscard]] Extracted<MultipartReader> multipart_reader(const Request& request);

// What ends each part's data in a body of that boundary.
[[nodiscard]] std::string multipart_delimiter(std::string_view boundary);

}  // namespace zv::http
