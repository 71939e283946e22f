// Whole documents: golden XML of small fixtures, and the behaviour of each layout.

#include <gtest/gtest.h>

#include "docx_test_util.h"
#include "services/docx/document_xml.h"

namespace zv::test {
using namespace zv::services;
using namespace zv::services::docx;
namespace {

using nlohmann::json;

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// Renders the snapshot and reduces the XML to its visible text, in which the expected strings
// below show a cell followed by " | " and a row ended by a newline. Tests that care about content
// use this; those that care about markup search the XML itself.
std::string text_of(const json& snapshot) {
    return visible_text(render_document_xml(snapshot));
}

TEST(DocxDocument, GoldenDocuments) {
    // One name selects both the input snapshot and the golden it is held against.
    for (char const* name : {"empty", "sc_zh", "quotation_en", "decl", "cs", "cinv", "cpl"})
        expect_golden(name, render_document_xml(snapshot_fixture(name)));
}

TEST(DocxDocument, SnapshotsOfAnyShapeRenderTheEmptyCommonLayout) {
    // The empty object is the baseline. A snapshot that is no object, or whose fields have the
    // wrong type, such as an array for deal or "abc" for total_amount, has to give exactly the
    // same XML, so a wrong type counts as a missing value.
    std::string const empty = render_document_xml(json::object());
    for (json const& odd : {json(), json::array({1, 2}), json("text"), json(3.5),
                            json::parse(R"({"deal": [], "items": {"a": 1}, "company": "x",
                                            "customer": 5, "total_amount": "abc"})")}) {
        EXPECT_EQ(render_document_xml(odd), empty) << odd.dump();
    }
    std::string const text = visible_text(empty);
    EXPECT_TRUE(
        text.starts_with("单据\nDOCUMENT\n\n编号 |  | 日期 |  | \n出单人 |  | \n收货人 |  | \n"))
        << text;
    EXPECT_TRUE(contains(text, "TOTAL |  |  |  |  |  |  | 0.00 | \n\nTOTAL: USD 0.00\n"));
}

TEST(DocxDocument, DeeplyNestedValuesRender) {
    // Deep enough that code descending one call per level could exhaust the stack while rendering
    // or destroying the value. It also shows that a currency which is no string is printed as its
    // JSON text, brackets included.
    std::size_t const depth = 200000;
    json const snapshot = json::parse(R"({"doc_type": "pi", "deal": {"currency": )" +
                                      std::string(depth, '[') + std::string(depth, ']') + "}}");
    std::string const xml = render_document_xml(snapshot);
    EXPECT_NE(xml.find("TOTAL: " + std::string(depth, '[') + std::string(depth, ']') + " 0.00"),
              std::string::npos);
}

TEST(DocxDocument, PageFrameByType) {
    // Page sizes are in twentieths of a point, A4 being 11906 by 16838. Comparing with ends_with
    // also fixes the section properties as the last element of the body.
    std::string const portrait = render_document_xml(json::object());
    EXPECT_TRUE(portrait.ends_with(
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" "
        "w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"709\" w:footer=\"709\" "
        "w:gutter=\"0\"/></w:sectPr></w:body></w:document>"));
    // The type is given in capitals here and in small letters in other tests; both select the
    // declaration.
    std::string const landscape = render_document_xml(json{{"doc_type", "DECL"}});
    EXPECT_TRUE(landscape.ends_with(
        "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/><w:pgMar "
        "w:top=\"450\" w:right=\"1134\" w:bottom=\"450\" w:left=\"1134\" w:header=\"709\" "
        "w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"));
    // The table fills the page between its margins: 16838 - 2 * 1134 = 14570.
    EXPECT_TRUE(contains(landscape, "<w:tblW w:w=\"14570\" w:type=\"dxa\"/>"));
}

TEST(DocxCommonLayout, LanguageModes) {
    json const company = {{"name", "某公司"}, {"name_en", "ACME TRADING"}};
    struct Case {
        json language;
        bool english;
    };
    // Any case of "zh-..." or "cn" selects Chinese, as does an empty or absent language. The
    // remaining codes select English; "cny" is there to show that "cn" has to match as a whole and
    // not as a prefix.
    for (Case const& c :
         {Case{"zh-TW", false}, Case{"ZH-cn", false}, Case{"cn", false}, Case{"", false},
          Case{nullptr, false}, Case{"CN", false}, Case{"en-US", true}, Case{"de", true},
          Case{"ja", true}, Case{"cny", true}}) {
        json snapshot = {{"doc_type", "quotation"}, {"company", company}, {"deal", json::object()}};
        // A null case leaves the key out, so it tests a missing language and not a null one.
        if (!c.language.is_null()) snapshot["deal"]["language"] = c.language;
        std::string const text = text_of(snapshot);
        if (c.english) {
            EXPECT_TRUE(contains(text, "No. |  | Date |  | \nSELLER | ACME TRADING | ")) << text;
            EXPECT_TRUE(contains(text,
                                 "No. | Description | Spec/Model | HS Code | Unit | Qty | "
                                 "Unit Price | Amount | "));
        } else {
            EXPECT_TRUE(contains(text, "编号 |  | 日期 |  | \n出单人 | 某公司 | ")) << text;
            EXPECT_TRUE(
                contains(text, "序号 | 品名 | 规格/型号 | HS Code | 单位 | 数量 | 单价 | 金额"));
        }
    }
    // Only an English name: it stands first in both modes.
    for (char const* language : {"zh-CN", "en"}) {
        json const snapshot = {{"company", {{"name_en", "ACME TRADING"}}},
                               {"deal", {{"language", language}}}};
        EXPECT_TRUE(contains(text_of(snapshot), " | ACME TRADING | \n")) << language;
    }
}

TEST(DocxCommonLayout, TermsRowsAppearOnlyWithValues) {
    json snapshot = {{"deal", json::object()}};
    // The terms table is recognised by its grid, a quarter and three quarters of the 9638 text
    // width: 2409 after rounding down, and 7229 as the rest. Without terms the table must be gone
    // altogether, not just be empty.
    EXPECT_EQ(render_document_xml(snapshot).find("<w:gridCol w:w=\"2409\"/><w:gridCol "
                                                 "w:w=\"7229\"/>"),
              std::string::npos);
    // Each value exercises a fallback. The empty incoterm adds nothing before the place, which is
    // trimmed to "Ningbo", and the blank shipment_date gives way to validity_date. The item header
    // follows directly, so terms without a value leave no row behind.
    snapshot["deal"] = {{"incoterm", ""},
                        {"incoterm_place", " Ningbo "},
                        {"shipment_date", " "},
                        {"validity_date", "2026-03-31"}};
    std::string const text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "收货人 |  | \n贸易术语 | Ningbo | \n装运 | 2026-03-31 | \n序号"))
        << text;
}

TEST(DocxCommonLayout, CurrencyAndTotal) {
    struct Case {
        json currency;
        char const* line;
    };
    // A blank or null currency becomes USD. Blankness is judged without the spaces, but a real
    // value is printed untouched, so " EUR" leaves two spaces after the colon.
    for (Case const& c :
         {Case{"  ", "TOTAL: USD 1,234.50\n"}, Case{" EUR", "TOTAL:  EUR 1,234.50\n"},
          Case{nullptr, "TOTAL: USD 1,234.50\n"}}) {
        json const snapshot = {{"deal", {{"currency", c.currency}}}, {"total_amount", 1234.5}};
        EXPECT_TRUE(contains(text_of(snapshot), c.line)) << c.currency.dump();
    }
}

TEST(DocxCommonLayout, ItemValues) {
    // Numbers may arrive as strings: "1.5" is read and printed as 1.50. Text that is no number,
    // and null, count as zero, so the second row shows 0 for "twelve" and 0.00 for both prices.
    // The leading 1 and 2 come from the position in the list, as the items carry no number.
    json const snapshot = json::parse(R"({"doc_type": "pl", "items": [
        {"description": "Mug", "qty": "12", "unit_price": "1.5", "amount": 1234.5},
        {"description": "Lid", "qty": "twelve", "unit_price": null, "amount": "x"}]})");
    std::string const text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "1 | Mug |  |  |  | 12 | 1.50 | 1,234.50 | \n")) << text;
    EXPECT_TRUE(contains(text, "2 | Lid |  |  |  | 0 | 0.00 | 0.00 | \n")) << text;
    EXPECT_TRUE(contains(text, "装箱单\nPACKING LIST\n"));
}

TEST(DocxCommonLayout, ContractClausesOnlyForSalesContracts) {
    std::string const contract = text_of(json{{"doc_type", "SC"}});
    EXPECT_TRUE(contract.starts_with("销售合同\nSALES CONTRACT\n"));
    // ends_with also checks that nothing follows the clauses.
    EXPECT_TRUE(contract.ends_with(
        "TERMS & CONDITIONS\n"
        "1. Goods, quantity and price are as specified in the table above.\n"
        "2. Packing: export standard packing, suitable for long-distance shipment.\n"
        "3. Payment: as per the terms stated above.\n"
        "4. Any dispute shall be settled by friendly negotiation or arbitration.\n"));
    EXPECT_FALSE(contains(text_of(json{{"doc_type", "pi"}}), "TERMS & CONDITIONS"));
}

TEST(DocxDeclaration, SellerNamesAndCodes) {
    // With both names given, the declaration shows the English one. Without a credit_code or
    // seller_customs, both headings carry the same fixed code, and an empty supervision_mode is
    // shown as 0110.
    json snapshot = json::parse(R"({"doc_type": "decl",
        "company": {"name": "某公司", "name_en": "ACME TRADING"},
        "deal": {"supervision_mode": ""}})");
    std::string text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "境内发货人 (91330200XXXXXXXXXX)\nACME TRADING | ")) << text;
    EXPECT_TRUE(contains(text, "生产销售单位 (91330200XXXXXXXXXX)\nACME TRADING | "));
    EXPECT_TRUE(contains(text, "申报单位 | ACME TRADING | "));
    EXPECT_TRUE(contains(text, "监管方式\n0110 一般贸易 | "));

    // The customs code now fills the first heading alone, while the credit code goes to the
    // producer's heading. With no name_en, the Chinese name is used.
    snapshot["company"] = {{"name", "某公司"}, {"credit_code", "91330203MA2AB3CD4E"}};
    snapshot["deal"] = {{"supervision_mode", "0214"}, {"seller_customs", "3302960ABC"}};
    text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "境内发货人 (3302960ABC)\n某公司 | "));
    EXPECT_TRUE(contains(text, "生产销售单位 (91330203MA2AB3CD4E)\n某公司 | "));
    EXPECT_TRUE(contains(text, "监管方式\n0214 一般贸易 | "));
}

TEST(DocxDeclaration, PackagesAndWeights) {
    // The package count is the sum of the items' packing values: 5 + 7 = 12, with "5 CTNS" adding
    // nothing because it is not a plain number. The weights are summed the same way, a missing one
    // counting as zero. The deal's package_count of 20 does not appear.
    json snapshot = json::parse(R"({"doc_type": "decl", "deal": {"package_count": "20"},
        "items": [{"packing": "5", "gross_weight": 1.5}, {"packing": "7"},
                  {"packing": "5 CTNS", "net_weight": "2"}]})");
    std::string text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "件数\n12 | 毛重(千克)\n1.50 | 净重(千克)\n2.00 | ")) << text;

    // An empty list gives zeros, again without turning to package_count.
    snapshot["items"] = json::array();
    text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "件数\n0 | 毛重(千克)\n0.00 | 净重(千克)\n0.00 | "));
    EXPECT_TRUE(contains(text, "征免 | \n报关人员 | "));  // header row alone, then the block
}

TEST(DocxDeclaration, GoodsCells) {
    // The first item has a blank origin_country, which is printed as it stands; the second has
    // none and gets the default. Empty spec_model and declare_elements add no line under the name,
    // and a missing unit leaves the bare quantity.
    json const snapshot = json::parse(R"({"doc_type": "decl", "deal": {"currency": "EUR"},
        "items": [
          {"description": "杯", "spec_model": "", "declare_elements": "品牌:无", "qty": 3,
           "unit": "只", "net_weight": 1.25, "unit_price": 2, "amount": 6, "origin_country": " "},
          {"description": "盖", "spec_model": "", "declare_elements": ""}]})");
    std::string const text = text_of(snapshot);
    EXPECT_TRUE(contains(text,
                         "1 |  | 杯\n品牌:无 | 3只\n1.25千克 | 2.00\n6.00\nEUR |   | 美国 | — | "
                         "照章征税 | \n"))
        << text;
    EXPECT_TRUE(
        contains(text, "2 |  | 盖 | 0\n0千克 | 0.00\n0.00\nEUR | 中国 | 美国 | — | 照章征税 | \n"));
}

TEST(DocxContractSet, PlacesAndNumbers) {
    // The one doc_no serves as both contract and invoice number. To takes the discharge port ahead
    // of the destination, and with no exit_port From shows that port too. The total falls back to
    // CIF and USD when the deal names neither.
    json snapshot = json::parse(R"({"doc_type": "cs", "doc_no": "CS-1",
        "deal": {"discharge_port": "HAMBURG", "destination": "GERMANY"}})");
    std::string text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "Contract No.: CS-1 | Date:  | \n")) << text;
    EXPECT_TRUE(contains(text, " | Invoice No. | CS-1 | \n"));
    EXPECT_TRUE(contains(text, "Notify Party |  | Contract No. | CS-1 | \n"));
    EXPECT_TRUE(contains(text, "From | HAMBURG | To | HAMBURG | \n"));
    EXPECT_TRUE(contains(text, "AMOUNT IN WORDS: USD ZERO ONLY\n"));
    EXPECT_TRUE(contains(text, "TOTAL CIF HAMBURG (USD): |  | 0 |  | 0.00 | \n"));

    // A blank discharge port counts as missing, so To moves on to the destination, while From
    // takes the exit port.
    snapshot["deal"]["discharge_port"] = " ";
    snapshot["deal"]["exit_port"] = "NINGBO";
    text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "From | NINGBO | To | GERMANY | \n")) << text;

    // The same data under another type changes the label in front of the number.
    snapshot["doc_type"] = "cinv";
    EXPECT_TRUE(contains(text_of(snapshot), "Invoice No.: CS-1 | Date:  | \n"));
}

TEST(DocxContractSet, CurrencyAndIncotermLabelTheTotals) {
    // There are no items, so the quantity is 0, yet the total is 110.00: it is read from
    // total_amount and not added up from rows. The figure and the words must agree on both amount
    // and currency.
    json const snapshot = json::parse(R"({"doc_type": "cinv", "total_amount": 110,
        "deal": {"currency": "EUR", "incoterm": "FOB", "discharge_port": "HAMBURG"}})");
    std::string const text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "UNIT PRICE (EUR) | EXTENSION (EUR) | \n")) << text;
    EXPECT_TRUE(contains(text, "TOTAL (FOB HAMBURG): |  |  | 0 |  |  | 110.00 | \n"));
    EXPECT_TRUE(contains(text, "SAY TOTAL: EUR ONE HUNDRED TEN ONLY\n"));
    EXPECT_TRUE(contains(text, "Terms | FOB HAMBURG | Payment |  | \n"));
}

TEST(DocxContractSet, PackingListTotals) {
    // A bare packing of "2" gets the unit CTN, and the empty unit leaves no trailing space after
    // the quantity 10.
    json snapshot = json::parse(R"({"doc_type": "cpl", "items": [
        {"description": "Flask", "spec_model": "SS-500", "qty": 10, "unit": "", "packing": "2",
         "net_weight": 1.5, "gross_weight": 2}]})");
    std::string text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "1 | Flask\nSKU: SS-500 | 10 | 2 CTN | 1.50 | 2.00 | \n")) << text;

    // Without items the totals row and the summary lines below the table still appear, filled with
    // zeros.
    snapshot["items"] = json::array();
    text = text_of(snapshot);
    EXPECT_TRUE(contains(text, "TOTAL |  | 0 | 0 CARTONS | 0.00 | 0.00 | \n")) << text;
    EXPECT_TRUE(contains(text,
                         "Total Packages: 0 CARTONS\nTotal Net Weight: 0.00 KGS\n"
                         "Total Gross Weight: 0.00 KGS\n\nBuyer / Confirmation | "
                         "Authorized Signature & Stamp | \n"));
}

}  // namespace
}  // namespace zv::test
