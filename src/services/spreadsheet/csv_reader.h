#pragma once
// Records of a CSV text: comma-separated fields, double quotes for fields that hold commas,
// quotes or line breaks (a doubled quote inside stands for one), blank lines skipped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::services::spreadsheet {

class CsvReader {
public:
    // `text` is valid UTF-8 and must outlive the reader; a leading byte-order mark is dropped.
    explicit CsvReader(std::string_view text);

    // The next record's fields, each trimmed of white space after its quotes are removed;
    // nullopt after the last record.
    [[nodiscard]] std::optional<std::vector<std::string>> next_csv_record();

private:
    [[nodiscard]] bool skip_blank_lines();
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace zv::services::spreadsheet
