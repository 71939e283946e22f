/*
 * Checks the number helpers that need no database: mapping a document type to its sequence type,
 * recognising a sequence type, and joining prefix, year and counter into a number. The first two
 * tests pin different case rules, since document types match in either case while sequence types
 * must be upper case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "services/sequence.h"

namespace zv::test {
using namespace zv::services;
namespace {

TEST(SequenceTypeOf, MapsDocumentTypesIgnoringAsciiCase) {
    struct Case {
        std::string_view doc_type;
        std::optional<std::string_view> sequence_type;
    };
    Case const cases[] = {
        {"quotation", "QT"},
        {"QUOTATION", "QT"},
        {"Quotation", "QT"},
        {"pi", "PI"},
        {"ci", "CI"},
        {"sc", "SC"},
        {"pl", "PL"},
        {"cs", "CS"},
        {"CINV", "CINV"},
        {"cpl", "CPL"},
        {"decl", "DECL"},
        // Sequence types, aliases and padded keys are not document types.
        {"qt", std::nullopt},
        {"invoice", std::nullopt},
        {" pi", std::nullopt},
        {"pi ", std::nullopt},
        {"", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(sequence_type_of(c.doc_type), c.sequence_type) << c.doc_type;
}

TEST(SequenceType, OnlyTheNineUpperCaseTypes) {
    for (auto type : kSequenceTypes) EXPECT_TRUE(is_sequence_type(type)) << type;
    // Unlike the document type lookup this check does not fold case, so a caller holding "qt" must
    // upper-case it first.
    EXPECT_FALSE(is_sequence_type("qt"));
    EXPECT_FALSE(is_sequence_type("QUOTATION"));
    EXPECT_FALSE(is_sequence_type(""));
}

TEST(FormatDocNo, PadsTheCounterToSixDigitsAndNeverCutsIt) {
    struct Case {
        std::string_view prefix;
        std::int64_t counter;
        std::string_view expected;
    };
    // 999999 is the last counter that fits six digits; 1000000 widens the number to seven instead
    // of losing a digit. An empty prefix still leaves its hyphen.
    Case const cases[] = {
        {"QT", 1, "QT-2026-000001"},      {"QT", 0, "QT-2026-000000"},
        {"PI", 999999, "PI-2026-999999"}, {"QT", 1000000, "QT-2026-1000000"},
        {"CINV", 42, "CINV-2026-000042"}, {"", 7, "-2026-000007"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(format_doc_no(c.prefix, "2026", c.counter), c.expected) << c.counter;
}

}  // namespace
}  // namespace zv::test
