#include "db/row_json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "util/json.h"
#include "util/text.h"

namespace zv::db {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
// Room for a short list at once, instead of growing from a few bytes row by row.
constexpr std::size_t kFirstReserve = 4096;

RowJsonWriter::Kind kind_of_declared(std::string_view declared) {
    if (ascii_iequals(declared, "INTEGER")) return RowJsonWriter::Kind::Integer;
    if (ascii_iequals(declared, "REAL")) return RowJsonWriter::Kind::Real;
    return RowJsonWriter::Kind::Text;
}

void append_integer(std::string& out, std::int64_t v) {
    char buf[24];
    auto const [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Finite doubles go through the JSON library so that their text is exactly its own.
void append_real(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    out += dump_json(nlohmann::json(v));
}

void append_value(std::string& out, const db::Statement& stmt, int i, RowJsonWriter::Kind kind) {
    int const type = stmt.column_type(i);
    if (type == SQLITE_NULL) {
        out += "null";
        return;
    }
    switch (kind) {
        case RowJsonWriter::Kind::Integer:
            if (type == SQLITE_INTEGER) {
                append_integer(out, stmt.column_i64(i));
            } else {
                out += "null";
            }
            return;
        case RowJsonWriter::Kind::Real:
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                append_real(out, stmt.column_double(i));
            } else {
                out += "null";
            }
            return;
        case RowJsonWriter::Kind::Text: {
            auto const* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt.raw(), i));
            auto const n = static_cast<std::size_t>(sqlite3_column_bytes(stmt.raw(), i));
            std::string_view const text(p ? p : "", p ? n : 0);
            if (type == SQLITE_BLOB && !is_valid_utf8(text)) {
                out += "null";  // bytes that are no text at all
            } else {
                append_json_string(out, text);
            }
            return;
        }
    }
}

bool is_ascii(std::string_view text) {
    for (char const c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    // Only text with bytes beyond ASCII can be malformed; the JSON library replaces those.
    if (!is_ascii(text) && !is_valid_utf8(text)) {
        out += dump_json(nlohmann::json(std::string(text)));
        return;
    }
    out += '"';
    std::size_t run = 0;  // start of the bytes copied unchanged
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHexDigits[c >> 4];
                out += kHexDigits[c & 0xF];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

RowJsonWriter::RowJsonWriter(const db::Statement& stmt, std::vector<Override> overrides)
    : column_count_(stmt.column_count()), overrides_(std::move(overrides)) {
    // Names straight from the statement: a list builds one writer per request, and copying
    // every name and type first cost as much as writing the rows.
    struct Column {
        std::string_view name;
        int index;
        Kind kind;
    };
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(column_count_));
    for (int i = 0; i < column_count_; ++i) {
        char const* name = sqlite3_column_name(stmt.raw(), i);
        char const* declared = sqlite3_column_decltype(stmt.raw(), i);
        Column column{name ? name : "", i, kind_of_declared(declared ? declared : "")};
        for (auto const& o : overrides_)
            if (o.column == column.name) column.kind = o.kind;
        columns.push_back(column);
    }
    // Keys in ascending byte order; a name that occurs twice keeps the later column, as in
    // row_to_json.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.name < b.name; });
    fields_.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c + 1 < columns.size() && columns[c + 1].name == columns[c].name) continue;
        std::string key;
        append_json_string(key, columns[c].name);
        key += ':';
        fields_.push_back(Field{columns[c].index, columns[c].kind, std::move(key)});
    }
}

void RowJsonWriter::append_row(const db::Statement& stmt, std::string& out) const {
    out += '{';
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        if (f > 0) out += ',';
        out += fields_[f].key;
        append_value(out, stmt, fields_[f].index, fields_[f].kind);
    }
    out += '}';
}

bool RowJsonWriter::fits(const db::Statement& stmt, const std::vector<Override>& overrides) const {
    auto const same = [](const Override& a, const Override& b) {
        return a.column == b.column && a.kind == b.kind;
    };
    return stmt.column_count() == column_count_ && std::ranges::equal(overrides, overrides_, same);
}

namespace {

// A cached statement keeps its writer: short lists run the same statement again and again,
// and working out the keys cost as much as writing a few rows.
std::shared_ptr<const RowJsonWriter> writer_for(const Statement& stmt,
                                                std::vector<RowJsonWriter::Override> overrides) {
    CachedState* const cached = stmt.cached_state();
    if (cached && cached->row_writer && cached->row_writer->fits(stmt, overrides))
        return cached->row_writer;
    auto made = std::make_shared<const RowJsonWriter>(stmt, std::move(overrides));
    if (cached) cached->row_writer = made;
    return made;
}

}  // namespace

Result<std::string> rows_to_json_text(Statement& stmt,
                                      std::vector<RowJsonWriter::Override> overrides) {
    // The writer is looked for once the first row is there: a statement prepared before the
    // schema changed is prepared again by its first step, with the columns of now.
    std::shared_ptr<const RowJsonWriter> writer;
    std::string out;
    out.reserve(kFirstReserve);
    out += '[';
    for (bool first = true;; first = false) {
        auto row = stmt.step();
        if (!row) return fail(std::move(row).error());
        if (!*row) break;
        if (!first) out += ',';
        if (!writer) writer = writer_for(stmt, std::move(overrides));
        writer->append_row(stmt, out);
    }
    out += ']';
    return out;
}

}  // namespace zv::db
