/*
 * Splits a multipart/form-data body into its parts without copying their data. multipart_reader
 * takes the boundary from the Content-Type header and builds a MultipartReader, whose next_part
 * and read_data then move a single position forward, the first over headers and the second over
 * data. stage_ says what that position stands at and so what a call may do; a malformed body sets
 * it to Failed, which it does not leave again. Data comes back as views, so the body has to
 * outlive the reader and whatever it returned.
 */
#include "http/multipart.h"

#include <boost/beast/core/string.hpp>
#include <utility>
#include <vector>

namespace zv::http {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::size_t kMaxBoundaryLength = 70;
// One part's header section; a browser sends two or three short lines.
constexpr std::size_t kMaxHeaderSectionBytes = 16 * 1024;
// The blank line that ends the section is not counted among these.
constexpr std::size_t kMaxHeadersPerPart = 64;

constexpr char kNoFirstBoundary[] = "the body does not start with the boundary";
constexpr char kIncompleteStream[] = "incomplete multipart stream";
constexpr char kBadBoundaryLine[] = "malformed boundary line";
constexpr char kIncompleteHeaders[] = "incomplete part headers";
constexpr char kHeadersTooLarge[] = "part headers too large";
constexpr char kMalformedHeader[] = "malformed part header";
constexpr char kIncompleteData[] = "incomplete part data: the body ends before the boundary";
constexpr char kReaderFailed[] = "the multipart body could not be read further";
constexpr char kNoPartOpen[] = "no part is open for reading";

[[nodiscard]] bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

[[nodiscard]] std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// One "key=value" parameter of a header value such as Content-Type or Content-Disposition.
struct Parameter {
    std::string key;
    std::string value;
};

// Splits `text` (the part after the first ";") into parameters. A quoted value may hold ";"
// and backslash escapes of '"' and '\'; any other backslash stays as it is, because old
// browsers send Windows paths unescaped.
[[nodiscard]] std::vector<Parameter> parse_parameters(std::string_view text) {
    std::vector<Parameter> params;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (is_blank(text[i]) || text[i] == ';')) ++i;
        // A key runs to '=' or ';', so a bare word without '=' becomes a parameter with an empty
        // value.
        std::size_t const key_start = i;
        while (i < text.size() && text[i] != '=' && text[i] != ';') ++i;
        Parameter p;
        p.key = std::string(trim_blanks(text.substr(key_start, i - key_start)));
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && is_blank(text[i])) ++i;
            if (i < text.size() && text[i] == '"') {
                ++i;
                while (i < text.size() && text[i] != '"') {
                    // The backslash is dropped only before a quote or another backslash, and the
                    // byte after it is then taken literally, so an escaped quote does not end the
                    // value. In C:\dir the backslash stays.
                    if (text[i] == '\\' && i + 1 < text.size() &&
                        (text[i + 1] == '"' || text[i + 1] == '\\'))
                        ++i;
                    p.value.push_back(text[i]);
                    ++i;
                }
                // A value without a closing quote is accepted and runs to the end of the text.
                // Anything between the closing quote and the next ';' is dropped.
                if (i < text.size()) ++i;  // closing quote
                while (i < text.size() && text[i] != ';') ++i;
            } else {
                std::size_t const value_start = i;
                while (i < text.size() && text[i] != ';') ++i;
                p.value = std::string(trim_blanks(text.substr(value_start, i - value_start)));
            }
        }
        // A stray "=x" has no key and is left out.
        if (!p.key.empty()) params.push_back(std::move(p));
    }
    return params;
}

// Case does not matter, and the first match wins when a key is repeated. The pointer leads into
// `params`, so it is good only as long as that vector is.
[[nodiscard]] const Parameter* find_parameter(const std::vector<Parameter>& params,
                                              std::string_view key) {
    for (auto const& p : params)
        if (boost::beast::iequals(p.key, key)) return &p;
    return nullptr;
}

// The test for a trailing space matters for quoted values, since unquoted ones are already
// trimmed. Refusing control bytes also keeps line breaks out of the delimiter.
[[nodiscard]] bool valid_boundary(std::string_view b) {
    if (b.empty() || b.size() > kMaxBoundaryLength || b.back() == ' ') return false;
    for (unsigned char c : b)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Sets only what the value names: without a "name" or "filename" parameter the field keeps what it
// had.
void apply_content_disposition(std::string_view value, PartHeader& header) {
    auto const semicolon = value.find(';');
    if (semicolon == std::string_view::npos) return;
    auto const params = parse_parameters(value.substr(semicolon + 1));
    if (auto const* name = find_parameter(params, "name")) header.name = name->value;
    if (auto const* file = find_parameter(params, "filename")) header.file_name = file->value;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
    auto const semicolon = content_type.find(';');
    // Without a ';' the position is npos and substr takes the whole value, so the media type can
    // be compared before the missing parameters are refused.
    auto const media_type = trim_blanks(content_type.substr(0, semicolon));
    if (!boost::beast::iequals(media_type, "multipart/form-data")) return std::nullopt;
    if (semicolon == std::string_view::npos) return std::nullopt;
    auto const params = parse_parameters(content_type.substr(semicolon + 1));
    auto const* boundary = find_parameter(params, "boundary");
    if (boundary == nullptr || !valid_boundary(boundary->value)) return std::nullopt;
    return boundary->value;
}

// For the boundary X this is CR, LF and "--X", five bytes. The line break is part of the
// delimiter, so it does not end up in the data of the part before it.
std::string multipart_delimiter(std::string_view boundary) {
    return std::string(kCrlf) + "--" + std::string(boundary);
}

MultipartReader::MultipartReader(std::string_view body, std::string boundary,
                                 const DelimiterIndex* delimiters)
    : body_(body), delimiter_(multipart_delimiter(boundary)) {
    // The index is used only if it was built for this very delimiter and has looked through the
    // whole body; a partial one could miss a delimiter and run two parts together. Otherwise
    // next_delimiter searches the body itself.
    if (delimiters && delimiters->delimiter() == delimiter_ && delimiters->covers(body.size()))
        delimiters_ = delimiters;
}

std::size_t MultipartReader::next_delimiter(std::size_t from) const {
    return delimiters_ ? delimiters_->next(from) : find_bytes(body_, delimiter_, from);
}

// Gets the position behind a delimiter from whatever stage the reader is in, then reads the
// headers that follow. An empty optional means the form is closed, and later calls return it
// again.
Result<std::optional<PartHeader>> MultipartReader::next_part() {
    switch (stage_) {
        case Stage::Done:
            return std::optional<PartHeader>{};
        case Stage::Failed:
            return fail(kReaderFailed);
        case Stage::Start:
            if (auto r = skip_preamble(); !r) return fail(std::move(r.error()));
            break;
        case Stage::InPart:
            // The caller did not take this part's data, so it is read and dropped here to get past
            // its delimiter.
            if (auto r = read_data(); !r) return fail(std::move(r.error()));
            break;
        case Stage::BetweenParts:
            break;
    }
    if (auto r = after_delimiter(); !r) return fail(std::move(r.error()));
    if (stage_ == Stage::Done) return std::optional<PartHeader>{};
    auto header = read_header_section();
    if (!header) return fail(std::move(header.error()));
    stage_ = Stage::InPart;
    return std::optional<PartHeader>{std::move(*header)};
}

// Hands out a part's data once: the stage moves on, so a second call gets kNoPartOpen. That error
// leaves the stage alone, and next_part can still go on.
Result<std::string_view> MultipartReader::read_data() {
    if (stage_ != Stage::InPart) return fail(kNoPartOpen);
    auto const end = next_delimiter(pos_);
    if (end == std::string_view::npos) {
        stage_ = Stage::Failed;
        return fail(kIncompleteData);
    }
    // With pos_ at 60 and a five-byte delimiter found at 100, the data is the 40 bytes from 60 and
    // pos_ becomes 105. A delimiter right at pos_ means empty data, which is no error.
    auto const data = body_.substr(pos_, end - pos_);
    pos_ = end + delimiter_.size();
    stage_ = Stage::BetweenParts;
    return data;
}

// The first delimiter line may follow a preamble; without a preamble it opens the body
// directly, without the line break that precedes every later delimiter.
Result<void> MultipartReader::skip_preamble() {
    // The delimiter without its CR LF, so "--X" for the boundary X.
    std::string_view const first_line = std::string_view(delimiter_).substr(kCrlf.size());
    if (body_.starts_with(first_line)) {
        pos_ = first_line.size();
    } else {
        auto const at = next_delimiter(0);
        if (at == std::string_view::npos) {
            stage_ = Stage::Failed;
            return fail(kNoFirstBoundary);
        }
        pos_ = at + delimiter_.size();
    }
    stage_ = Stage::BetweenParts;
    return {};
}

// Right after "--boundary": "--" closes the form, otherwise optional blanks and a line break
// lead to the next part's headers.
Result<void> MultipartReader::after_delimiter() {
    auto rest = body_.substr(pos_);
    // Whatever follows the closing "--" is ignored.
    if (rest.starts_with("--")) {
        stage_ = Stage::Done;
        pos_ = body_.size();
        return {};
    }
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    rest.remove_prefix(i);
    // Here the body ends inside the line break: `rest` is empty or a lone CR. That is reported as
    // a cut-off stream and not as a wrong byte.
    if (rest.size() < kCrlf.size() && std::string_view(kCrlf).starts_with(rest)) {
        stage_ = Stage::Failed;
        return fail(kIncompleteStream);
    }
    if (!rest.starts_with(kCrlf)) {
        stage_ = Stage::Failed;
        return fail(kBadBoundaryLine);
    }
    // The blanks were cut from `rest` only, so `i` adds them to pos_ here.
    pos_ += i + kCrlf.size();
    return {};
}

// Reads up to and including the blank line, which leaves pos_ on the first byte of the data. Other
// headers have to be well formed but are otherwise ignored.
Result<PartHeader> MultipartReader::read_header_section() {
    PartHeader header;
    std::size_t const section_start = pos_;
    for (std::size_t count = 0;; ++count) {
        auto const line_end = body_.find(kCrlf, pos_);
        if (line_end == std::string_view::npos) {
            stage_ = Stage::Failed;
            return fail(body_.size() - section_start > kMaxHeaderSectionBytes ? kHeadersTooLarge
                                                                              : kIncompleteHeaders);
        }
        // Tested before the line is looked at, blank or not. After 64 headers the blank line has
        // count 64 and passes; after 65 it has count 65 and fails. The size is measured from the
        // start of the section, over all its lines.
        if (line_end - section_start > kMaxHeaderSectionBytes || count > kMaxHeadersPerPart) {
            stage_ = Stage::Failed;
            return fail(kHeadersTooLarge);
        }
        auto const line = body_.substr(pos_, line_end - pos_);
        pos_ = line_end + kCrlf.size();
        if (line.empty()) return header;
        auto const colon = line.find(':');
        // A line that begins with a blank would continue the header before it; such folded headers
        // are refused, as are lines without a name.
        if (colon == std::string_view::npos || colon == 0 || is_blank(line.front())) {
            stage_ = Stage::Failed;
            return fail(kMalformedHeader);
        }
        auto const name = trim_blanks(line.substr(0, colon));
        auto const value = trim_blanks(line.substr(colon + 1));
        if (boost::beast::iequals(name, "content-disposition")) {
            apply_content_disposition(value, header);
        } else if (boost::beast::iequals(name, "content-type")) {
            header.content_type = std::string(value);
        }
    }
}

// A missing or unusable boundary becomes a 400 answer. The reader keeps a pointer to the request's
// delimiter index if there is one, so the request has to stay in place while the reader is used.
Extracted<MultipartReader> multipart_reader(const Request& request) {
    auto boundary = multipart_boundary(request.header("Content-Type"));
    if (!boundary) return fail(plain_text(400, kInvalidBoundaryText));
    const DelimiterIndex* delimiters =
        request.body_delimiters ? &*request.body_delimiters : nullptr;
    return MultipartReader(request.body, std::move(*boundary), delimiters);
}

}  // namespace zv::http
