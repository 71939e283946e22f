// The plain layout of the five common documents: titles, number, parties, terms, items and
// the total, plus the clauses of a sales contract. Labels follow the deal's language.

#include <array>

#include "services/docx/layouts.h"
#include "services/docx/tables.h"
#include "services/docx/values.h"
#include "util/text.h"

namespace zv::services::docx {

namespace {

constexpr std::uint32_t kChineseTitleSize = 30;
constexpr std::uint32_t kEnglishTitleSize = 20;

const Weights kNumberWeights = {15, 35, 15, 35};
const Weights kPartyWeights = {20, 80};
const Weights kTermsWeights = {25, 75};
// Eight weights, one for each heading in item_columns and each cell that item_rows pushes; a new
// column has to be added in all of these places, the total row included.
const Weights kItemWeights = {6, 24, 16, 12, 7, 8, 13, 14};

// Both label sets below are filled by position, so a field moved or inserted here needs the same
// change in each of them, or the labels shift without a compile error. The views point at string
// literals and stay valid for the whole run.
struct Labels {
    std::string_view number;
    std::string_view date;
    std::string_view seller;
    std::string_view buyer;
    std::string_view credit_code;
    std::string_view incoterms;
    std::string_view destination;
    std::string_view payment;
    std::string_view shipment;
    std::array<std::string_view, 8> item_columns;
};

constexpr Labels kChineseLabels = {
    "编号",
    "日期",
    "出单人",
    "收货人",
    "统一社会信用代码：",
    "贸易术语",
    "目的港",
    "付款方式",
    "装运",
    {"序号", "品名", "规格/型号", "HS Code", "单位", "数量", "单价", "金额"},
};

constexpr Labels kEnglishLabels = {
    "No.",
    "Date",
    "SELLER",
    "BUYER",
    "Unified Social Credit Code: ",
    "Incoterms",
    "Destination",
    "Payment",
    "Shipment",
    {"No.", "Description", "Spec/Model", "HS Code", "Unit", "Qty", "Unit Price", "Amount"},
};

constexpr std::array<std::string_view, 4> kContractClauses = {
    "Goods, quantity and price are as specified in the table above.",
    "Packing: export standard packing, suitable for long-distance shipment.",
    "Payment: as per the terms stated above.",
    "Any dispute shall be settled by friendly negotiation or arbitration.",
};

// Chinese unless the deal names a language that is neither Chinese nor empty.
bool is_english(const RenderContext& context) {
    // Lowercased first so that "ZH-CN" and "zh" are treated alike. Anything else that is not empty
    // or "cn" counts as English, so "fr" gets the English labels too.
    std::string const language = ascii_lower(display_text(context.deal, "language"));
    return !language.empty() && !starts_with(language, "zh") && language != "cn";
}

// Lines that are present only when their value is.
class Lines {
public:
    // The newline is written before a line and only when text is already there, so a skipped value
    // leaves no blank line: a name, an empty address and a tel of 5 give the name, a newline and
    // "Tel: 5".
    void add(std::string_view prefix, const std::string& value) {
        if (value.empty()) return;
        if (!text_.empty()) text_ += '\n';
        text_ += prefix;
        text_ += value;
    }
    // Moves the text out, so a Lines is meant to be taken once, after its last add.
    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Name and address are each looked up in the document's language first and in the other one
// second, independently, so a company with only one of the two in English can show a mixed block.
// The "Tel: " and "Email: " prefixes are the same in both languages; only the credit code's prefix
// comes from the labels.
std::string seller_lines(const RenderContext& context, const Labels& labels, bool english) {
    Json const& company = context.company;
    Lines lines;
    lines.add("", english ? first_non_empty(company, "name_en", "name")
                          : first_non_empty(company, "name", "name_en"));
    lines.add("", english ? first_non_empty(company, "address_en", "address")
                          : first_non_empty(company, "address", "address_en"));
    lines.add("Tel: ", display_text(company, "tel"));
    lines.add("Email: ", display_text(company, "email"));
    lines.add(labels.credit_code, context.credit_code);
    return lines.take();
}

// Takes no labels, since its prefixes stay in English whatever the language of the deal.
std::string buyer_lines(const RenderContext& context) {
    Json const& customer = context.customer;
    Lines lines;
    lines.add("", display_text(customer, "name"));
    lines.add("", display_text(customer, "address"));
    lines.add("ATTN: ", display_text(customer, "contact"));
    lines.add("Country: ", display_text(customer, "country"));
    return lines.take();
}

TextRows terms_rows(const RenderContext& context, const Labels& labels) {
    Json const& deal = context.deal;
    TextRows rows;
    // The joining space is added even when one side is empty, and the trim below takes it off
    // again: "FOB" without a place becomes "FOB " and then "FOB", and two empty fields end as
    // empty text.
    std::string const incoterms =
        display_text(deal, "incoterm") + " " + display_text(deal, "incoterm_place");
    push_label_row(rows, std::string(labels.incoterms), std::string(trim_unicode(incoterms)));
    push_label_row(rows, std::string(labels.destination), display_text(deal, "destination"));
    push_label_row(rows, std::string(labels.payment), display_text(deal, "payment_terms"));
    // The validity date stands in when the deal has no shipment date.
    push_label_row(rows, std::string(labels.shipment),
                   first_non_empty(deal, "shipment_date", "validity_date"));
    return rows;
}

TextRows item_rows(const RenderContext& context, const Labels& labels) {
    TextRows rows;
    // Two more than the items, for the heading row and the total row.
    rows.reserve(context.items.size() + 2);
    rows.emplace_back(labels.item_columns.begin(), labels.item_columns.end());
    std::size_t position = 0;
    for (Json const& item : context.items) {
        rows.push_back({
            std::to_string(++position),
            display_text(item, "description"),
            display_text(item, "spec_model"),
            item_hs_code(item),
            display_text(item, "unit"),
            member_number_text(item, "qty"),
            money_text(member_number(item, "unit_price")),
            money_text(member_number(item, "amount")),
        });
    }
    // The sum comes from the context and is not added up from the rows above. The empty cells keep
    // the row at eight columns, in line with the weights.
    rows.push_back({"TOTAL", "", "", "", "", "", "", money_text(context.total)});
    return rows;
}

}  // namespace

// Appends each part to body in the order it appears on the page, so the order of the statements is
// the layout. The type decides only the titles and whether the contract clauses follow; the
// language decides the labels.
std::string render_common_layout(const RenderContext& context, const PageState& page,
                                 std::string_view type) {
    bool const english = is_english(context);
    Labels const& labels = english ? kEnglishLabels : kChineseLabels;
    DocTitle const title = doc_title(type);

    std::string body;
    // A type without a Chinese title still gets this paragraph, with empty text.
    append_paragraph_xml(body, title.chinese.value_or(""), true, true, kChineseTitleSize);
    append_paragraph_xml(body, title.english, true, true, kEnglishTitleSize);
    body += empty_paragraph_xml();

    body += table_xml_sized(page,
                            {{std::string(labels.number), context.doc_no, std::string(labels.date),
                              context.issue_date}},
                            0, kNumberWeights);
    body += table_xml_sized(page,
                            {{std::string(labels.seller), seller_lines(context, labels, english)},
                             {std::string(labels.buyer), buyer_lines(context)}},
                            0, kPartyWeights);
    TextRows const terms = terms_rows(context, labels);
    // The terms table is left out when terms_rows returned no rows.
    if (!terms.empty()) body += table_xml_sized(page, terms, 0, kTermsWeights);
    body += table_xml_sized(page, item_rows(context, labels), 1, kItemWeights);

    body += empty_paragraph_xml();
    // Repeats the total with its currency, which the table's total row does not show.
    append_paragraph_xml(body, "TOTAL: " + context.currency + " " + money_text(context.total), true,
                         false, 0);

    // Only the sales contract gets the clauses, numbered from 1 in the order of the array.
    if (type == "sc") {
        append_paragraph_xml(body, "TERMS & CONDITIONS", true, false, 0);
        std::size_t number = 0;
        for (std::string_view const clause : kContractClauses)
            append_paragraph_xml(body, std::to_string(++number) + ". " + std::string(clause), false,
                                 false, 0);
    }
    return body;
}

}  // namespace zv::services::docx
