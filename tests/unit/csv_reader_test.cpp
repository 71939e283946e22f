// CSV records: quoting, doubled quotes, quoted fields over line breaks, blank lines, CRLF,
// trimming and a leading byte-order mark.

#include "services/spreadsheet/csv_reader.h"

#include <gtest/gtest.h>

namespace zv::test {
using namespace zv::services::spreadsheet;
namespace {

using Records = std::vector<std::vector<std::string>>;

// Reading stops at the first empty optional, so a text without records gives an empty list, not a
// list holding one empty record.
Records read_all(std::string_view text) {
    Records records;
    CsvReader reader(text);
    while (auto record = reader.next_csv_record()) records.push_back(std::move(*record));
    return records;
}

// Each case pairs a text with all the records it yields. Lines that hold nothing but blanks are
// skipped, so "a,b", three blank lines and "c" give two records, while ",x" keeps its empty first
// field and "a,," gives three fields.
TEST(CsvReader, ReadsTheTableOfQuotingCases) {
    struct Case {
        const char* text;
        Records expected;
    };
    const Case cases[] = {
        {"a, \"b, c\" ,\"d\"\"e\"", {{"a", "b, c", "d\"e"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\n\n   \n\t\nc", {{"a", "b"}, {"c"}}},
        {",x\n", {{"", "x"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"\"multi\nline\",2\nnext", {{"multi\nline", "2"}, {"next"}}},
        {"\"kept\r\n\r\nblank\",3", {{"kept\n\nblank", "3"}}},
        {"\"  padded  \",x", {{"padded", "x"}}},
        {"ab\"c,d\"e,f", {{"abc,de", "f"}}},
        {"\"open to the end\nstill", {{"open to the end\nstill"}}},
        {"\xEF\xBB\xBF名称,规格\n", {{"名称", "规格"}}},
        {"\xE3\x80\x80全角\xE3\x80\x80,b", {{"全角", "b"}}},
        {"lone\rcarriage,b", {{"lone\rcarriage", "b"}}},
        {"", {}},
    };
    // The text is streamed into the failure message because that is what tells one row of the
    // table from another.
    for (auto const& c : cases) EXPECT_EQ(read_all(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace zv::test
