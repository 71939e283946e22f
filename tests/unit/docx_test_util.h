/*
 * Loads snapshot fixtures, compares generated XML with stored golden files and reduces document
 * XML to readable lines. One name stem leads to both the snapshot and the golden file, because
 * both paths are built by the same function. The loading and comparing helpers report problems as
 * GoogleTest failures, so they belong inside a running test. The text view is a single forward
 * scan over tags, not an XML parser, and keeps nothing between calls.
 */
#pragma once
// Helpers of the DOCX tests: fixtures, golden files and a plain-text view of document XML.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace zv::test {

// ZV_FIXTURES_DIR is a macro the build has to define.
inline std::filesystem::path docx_fixture_path(std::string_view name) {
    return std::filesystem::path(ZV_FIXTURES_DIR) / "docx" / name;
}

// The snapshot fixture "<name>.snapshot.json".
inline nlohmann::json snapshot_fixture(std::string_view name) {
    std::string const text = read_file(docx_fixture_path(std::string(name) + ".snapshot.json"));
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    // An ASSERT cannot be used in a function that returns a value, so a bad fixture marks the test
    // as failed and the discarded value is still returned.
    EXPECT_FALSE(value.is_discarded()) << name;
    return value;
}

// Compares with "<name>.document.xml"; ZV_UPDATE_GOLDEN=1 rewrites the file instead.
inline void expect_golden(std::string_view name, const std::string& actual) {
    auto const path = docx_fixture_path(std::string(name) + ".document.xml");
    char const* const update = std::getenv("ZV_UPDATE_GOLDEN");
    // Only the exact text "1" rewrites the file; an empty value or "0" still compares.
    if (update != nullptr && std::string_view(update) == "1") {
        write_file(path, actual);
        return;
    }
    // A failure here leaves this helper only; the calling test goes on.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(read_file(path), actual) << "golden " << name << " differs";
}

// The words of a document: a paragraph outside tables ends a line, a cell ends with " | ",
// a row ends a line, a break run is a line feed. Entities are decoded.
inline std::string visible_text(std::string_view xml) {
    std::string out;
    int table_depth = 0;
    std::size_t i = 0;
    // Needs well-formed XML: each '<' must have a later '>' and each text element its closing tag,
    // because the search results are used unchecked.
    while (i < xml.size()) {
        if (xml[i] == '<') {
            std::size_t const end = xml.find('>', i);
            std::string_view const tag = xml.substr(i, end - i + 1);
            // Tags are compared whole, so a table or break tag that carries attributes has no
            // effect. The depth is a counter so that nested tables still count as inside.
            if (tag == "<w:tbl>") ++table_depth;
            if (tag == "</w:tbl>") --table_depth;
            if (tag == "</w:tc>") out += " | ";
            if (tag == "</w:tr>") out += "\n";
            if (tag == "<w:br/>") out += "\n";
            if (tag == "</w:p>" && table_depth == 0) out += "\n";
            // The blank after "<w:t" keeps longer names such as "<w:tab/>" from being taken for a
            // text element.
            if (tag.starts_with("<w:t ") || tag == "<w:t>") {
                std::size_t const close = xml.find("</w:t>", end);
                std::string_view text = xml.substr(end + 1, close - end - 1);
                for (std::size_t k = 0; k < text.size(); ++k) {
                    std::string_view const rest = text.substr(k);
                    // Each branch skips the entity's length less one, since the loop adds the last
                    // step: 4 for the five characters of "&amp;". Output is not scanned again, so
                    // "&amp;lt;" gives "&lt;".
                    if (rest.starts_with("&amp;"))
                        out += '&', k += 4;
                    else if (rest.starts_with("&lt;"))
                        out += '<', k += 3;
                    else if (rest.starts_with("&gt;"))
                        out += '>', k += 3;
                    else if (rest.starts_with("&quot;"))
                        out += '"', k += 5;
                    else if (rest.starts_with("&apos;"))
                        out += '\'', k += 5;
                    else if (rest.starts_with("&#9;"))
                        out += '\t', k += 3;
                    else
                        out += text[k];
                }
                // Jumps past the closing tag, which is 6 characters long.
                i = close + 6;
                continue;
            }
            i = end + 1;
            continue;
        }
        // Characters between tags but outside a text element, such as indentation, are dropped.
        ++i;
    }
    return out;
}

}  // namespace zv::test
