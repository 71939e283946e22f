#pragma once
// Rows written straight into JSON text, byte for byte what row_to_json followed by the
// server's JSON writer gives, without building a JSON tree first. Long lists (the deal
// list) spend most of their time there otherwise.

#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace zv::db {

class RowJsonWriter {
public:
    enum class Kind { Integer, Real, Text };
    struct Override {
        std::string_view column;  // a result column, typically an expression with an alias
        Kind kind;
    };

    // Reads the statement's columns once: their names, kinds by declared type, key order.
    explicit RowJsonWriter(const db::Statement& stmt, std::vector<Override> overrides = {});

    // Appends the current row as one object with its keys in ascending byte order.
    void append_row(const db::Statement& stmt, std::string& out) const;

    // Whether this writer was made for a statement of this shape with these overrides.
    [[nodiscard]] bool fits(const db::Statement& stmt,
                            const std::vector<Override>& overrides) const;

private:
    struct Field {
        int index;
        Kind kind;
        std::string key;  // "\"name\":"
    };
    std::vector<Field> fields_;
    int column_count_ = 0;
    std::vector<Override> overrides_;
};

// Every remaining row of a statement that has not been stepped yet, as one JSON array text.
[[nodiscard]] Result<std::string> rows_to_json_text(
    Statement& stmt, std::vector<RowJsonWriter::Override> overrides = {});

// Appends a JSON string literal (quotes included) as the server's JSON writer escapes it.
void append_json_string(std::string& out, std::string_view text);

}  // namespace zv::db
