#include "services/spreadsheet/csv_reader.h"

#include "util/text.h"

namespace zv::services::spreadsheet {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the line break at `i` ("\n" or "\r\n"), 0 when there is none.
std::size_t line_break_at(std::string_view text, std::size_t i) {
    if (text[i] == '\n') return 1;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return 2;
    return 0;
}

}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text_.remove_prefix(kByteOrderMark.size());
}

// Moves past lines that are empty or white space only; false when no text is left.
bool CsvReader::skip_blank_lines() {
    while (pos_ < text_.size()) {
        auto end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        if (!trim_unicode(text_.substr(pos_, end - pos_)).empty()) return true;
        pos_ = end + 1;
    }
    return false;
}

std::optional<std::vector<std::string>> CsvReader::next_csv_record() {
    if (!skip_blank_lines()) return std::nullopt;
    std::vector<std::string> fields;
    std::string field;
    auto end_field = [&fields, &field] {
        fields.emplace_back(trim_unicode(field));
        field.clear();
    };
    bool quoted = false;
    while (pos_ < text_.size()) {
        std::size_t const line_break = line_break_at(text_, pos_);
        if (line_break > 0) {
            pos_ += line_break;
            if (!quoted) break;
            field += '\n';  // a quoted field goes on over the line break
            continue;
        }
        char const c = text_[pos_++];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (pos_ < text_.size() && text_[pos_] == '"') {
                field += '"';
                ++pos_;
            } else {
                quoted = false;
            }
        } else if (c == ',') {
            end_field();
        } else if (c == '"') {
            quoted = true;
        } else {
            field += c;
        }
    }
    end_field();
    return fields;
}

}  // namespace zv::services::spreadsheet
