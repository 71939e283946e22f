// The English customs set: sales contract (cs), commercial invoice (cinv) and packing list
// (cpl). They share the heading, number line and information table, differ in the goods
// table and what follows it, and end with the signature table. Amounts carry the deal's
// currency and the total line its Incoterm.

#include <array>

#include "services/docx/amount_in_words.h"
#include "services/docx/layouts.h"
#include "services/docx/tables.h"
#include "services/docx/values.h"
#include "util/text.h"

namespace zv::services::docx {

namespace {

constexpr std::uint32_t kTitleSize = 32;
constexpr std::string_view kDefaultIncoterm = "CIF";

const Weights kNumberLineWeights = {6, 4};
const Weights kInformationWeights = {16, 34, 16, 34};
// One weight per column of the goods tables built below: five for the contract, seven for the
// invoice and six for the packing list. A column added to a table needs its weight here and a cell
// in the heading, item and total rows.
const Weights kContractGoodsWeights = {8, 40, 16, 18, 18};
const Weights kInvoiceGoodsWeights = {6, 30, 14, 8, 8, 17, 17};
const Weights kPackingGoodsWeights = {8, 36, 14, 14, 14, 14};
const Weights kHalvesWeights = {50, 50};

constexpr std::array<std::string_view, 4> kGeneralTerms = {
    "Any claim regarding quality shall be submitted within 30 days after arrival of goods "
    "with third-party survey report.",
    "Force majeure clause applies as per standard ICC rules.",
    "All disputes shall be submitted to CIETAC for arbitration in accordance with its rules.",
    "This contract shall enter into force upon signature by both parties.",
};

// The places, the contract number and the totals every type of the set reads.
struct SetValues {
    // The discharge port, or the deal's destination when that is empty.
    std::string to;
    std::string from;
    std::string contract_no;
    // Read by the total rows of the contract and the invoice; the terms lines take the deal's own
    // text instead.
    std::string incoterm;
    double quantity = 0;
    double packages = 0;
    double net_weight = 0;
    double gross_weight = 0;
};

// Works out once what the opening and the goods tables share, so that a place or a sum shown twice
// in a document is the same in both spots.
SetValues set_values(const RenderContext& context) {
    Json const& deal = context.deal;
    std::string to = field_text_or(deal, "discharge_port", "");
    if (to.empty()) to = field_text_or(deal, "destination", "");
    // Needs the finished destination as its fallback, and has to run before the initializer below
    // moves that string away. A deal without an exit port therefore shows the same place under
    // From and To.
    std::string from = field_text_or(deal, "exit_port", to);
    return SetValues{
        .to = std::move(to),
        .from = std::move(from),
        .contract_no = field_text_or(deal, "contract_no", context.doc_no),
        .incoterm = field_text_or(deal, "incoterm", kDefaultIncoterm),
        .quantity = sum_items_field(context.items, "qty"),
        .packages = sum_items_field(context.items, "packing"),
        .net_weight = sum_items_field(context.items, "net_weight"),
        .gross_weight = sum_items_field(context.items, "gross_weight"),
    };
}

// The specification goes on a second line of the same cell, and an empty one adds neither the line
// nor its "SKU: " prefix.
std::string description_text(const Json& item) {
    std::string text = display_text(item, "description");
    std::string const spec = display_text(item, "spec_model");
    if (!spec.empty()) text += "\nSKU: " + spec;
    return text;
}

// The trim removes the joining space when one side is missing: a quantity of 5 without a unit
// becomes "5 " and then "5".
std::string quantity_text(const Json& item) {
    std::string const text = member_number_text(item, "qty") + " " + display_text(item, "unit");
    return std::string(trim_unicode(text));
}

// An empty second part leaves the first as it is, without a trailing newline.
std::string with_line(std::string first, const std::string& second) {
    if (!second.empty()) first += "\n" + second;
    return first;
}

RunCell label_run(std::string_view text) {
    return single_bold_run(std::string(text));
}

// Writes everything above the goods table: title, number line and information table. The type
// changes only the title and the label of the number; the rest is the same for the whole set.
void append_opening(std::string& body, const RenderContext& context, const PageState& page,
                    std::string_view type, const SetValues& values) {
    append_paragraph_xml(body, doc_title(type).english, true, true, kTitleSize);
    body += empty_paragraph_xml();

    // Both labels are followed by the document's own number. The deal's contract number appears
    // separately in the information table, and equals this one when the deal has none and the
    // fallback to doc_no applies.
    std::string_view const number_label = type == "cs" ? "Contract No.:" : "Invoice No.:";
    body += table_xml(page,
                      {{{DocxRun{std::string(number_label), true}, DocxRun{" " + context.doc_no}},
                        {DocxRun{"Date:", true}, DocxRun{" " + context.issue_date}}}},
                      kNumberLineWeights);
    body += empty_paragraph_xml();

    // Built once because the Notify Party row repeats it.
    std::string const consignee = with_line(display_text(context.customer, "name"),
                                            display_text(context.customer, "address"));
    // Each row is label, value, label, value, to match the narrow and wide columns of
    // kInformationWeights.
    RunRows const information = {
        {label_run("Seller"), single_run(with_line(context.seller_name, context.seller_address)),
         label_run("Invoice No."), single_run(context.doc_no)},
        {label_run("Consignee"), single_run(consignee), label_run("Date"),
         single_run(context.issue_date)},
        {label_run("Notify Party"), single_run(consignee), label_run("Contract No."),
         single_run(values.contract_no)},
        {label_run("From"), single_run(values.from), label_run("To"), single_run(values.to)},
        {label_run("Terms"), single_run(display_text(context.deal, "incoterm") + " " + values.to),
         label_run("Payment"), single_run(display_text(context.deal, "payment_terms"))},
    };
    body += table_xml(page, information, kInformationWeights);
    body += empty_paragraph_xml();
}

// A paragraph of a bold label and the plain words of the amount.
void append_amount_in_words(std::string& body, std::string_view label,
                            const RenderContext& context) {
    // Only the whole part is spelt: a total of 1250.75 in USD reads "USD ONE THOUSAND TWO HUNDRED
    // FIFTY ONLY".
    append_cell_paragraph_xml(
        body,
        {DocxRun{std::string(label), true},
         DocxRun{" " + context.currency + " " + amount_in_words(context.total), false}},
        0);
}

// Follows the goods table with the amount in words, the eight numbered terms and the general
// terms. The quantity cell includes the unit here, so the table has no unit column.
void append_contract(std::string& body, const RenderContext& context, const PageState& page,
                     const SetValues& values) {
    TextRows rows = {{"NO.", "COMMODITY & SPECIFICATION", "QUANTITY", "UNIT PRICE", "AMOUNT"}};
    std::size_t position = 0;
    for (Json const& item : context.items) {
        rows.push_back({std::to_string(++position), description_text(item), quantity_text(item),
                        money_text(member_number(item, "unit_price")),
                        money_text(member_number(item, "amount"))});
    }
    // With CIF, a destination of HAMBURG and USD the label reads "TOTAL CIF HAMBURG (USD):". The
    // quantity is the plain sum over the items, shown without a unit because units may differ from
    // item to item.
    rows.push_back({"TOTAL " + values.incoterm + " " + values.to + " (" + context.currency + "):",
                    "", number_text(values.quantity), "", money_text(context.total)});
    body += text_table_xml(page, rows, kContractGoodsWeights);
    body += empty_paragraph_xml();

    append_amount_in_words(body, "AMOUNT IN WORDS:", context);
    body += empty_paragraph_xml();

    Json const& deal = context.deal;
    std::string const terms = display_text(deal, "incoterm") + " " + values.to;
    // Each entry is a table of a single row with two cells, so the eight terms come out as four
    // separate tables of two equal halves. The numbers are part of the text, so inserting a term
    // means renumbering those after it.
    TextRows const term_rows[] = {
        {{"1. P.O.L: " + values.from, "2. P.O.D: " + values.to}},
        {{"3. Terms: " + terms, "4. Packing: " + field_text_or(deal, "package_type", "CARTONS")}},
        {{"5. Marks: " + field_text_or(deal, "marks", "N/M"),
          "6. Payment: " + display_text(deal, "payment_terms")}},
        {{"7. Shipment: " +
              field_text_or(deal, "shipment_date", "WITHIN 30 DAYS AFTER RECEIPT OF DEPOSIT."),
          "8. Insurance: BY SELLER FOR 110% OF INVOICE VALUE."}},
    };
    for (TextRows const& row : term_rows) body += table_xml_sized(page, row, 0, kHalvesWeights);

    body += empty_paragraph_xml();
    append_paragraph_xml(body, "GENERAL TERMS", true, false, 0);
    // Counts from 1 and is raised before use, giving "1. " to "4. " for the present terms.
    std::size_t number = 0;
    for (std::string_view const term : kGeneralTerms)
        append_paragraph_xml(body, std::to_string(++number) + ". " + std::string(term), false,
                             false, 0);
}

// Unlike the contract, the unit has a column of its own, so the quantity cell holds the bare
// number. The currency stands in the two price headings and the cells carry amounts alone.
void append_invoice(std::string& body, const RenderContext& context, const PageState& page,
                    const SetValues& values) {
    TextRows rows = {{"NO.", "COMMODITY & SPECIFICATION", "H.S CODE", "Q'TY", "UNIT",
                      "UNIT PRICE (" + context.currency + ")",
                      "EXTENSION (" + context.currency + ")"}};
    std::size_t position = 0;
    for (Json const& item : context.items) {
        rows.push_back({std::to_string(++position), description_text(item), item_hs_code(item),
                        member_number_text(item, "qty"), display_text(item, "unit"),
                        money_text(member_number(item, "unit_price")),
                        money_text(member_number(item, "amount"))});
    }
    // Seven cells, with the empty ones keeping the quantity under Q'TY and the total under
    // EXTENSION.
    rows.push_back({"TOTAL (" + values.incoterm + " " + values.to + "):", "", "",
                    number_text(values.quantity), "", "", money_text(context.total)});
    body += text_table_xml(page, rows, kInvoiceGoodsWeights);
    body += empty_paragraph_xml();

    append_amount_in_words(body, "SAY TOTAL:", context);
    append_paragraph_xml(body, "We hereby certify that the goods are of CHINESE ORIGIN.", false,
                         false, 0);
}

// Shows no prices: packages and weights take their place, and the totals come from the sums in
// SetValues. Weights are formatted by the same helper as amounts of money.
void append_packing_list(std::string& body, const RenderContext& context, const PageState& page,
                         const SetValues& values) {
    TextRows rows = {{"NO.", "DESCRIPTION OF GOODS", "Q'TY", "PACKAGES", "N.W.(KG)", "G.W.(KG)"}};
    std::size_t position = 0;
    for (Json const& item : context.items) {
        rows.push_back({std::to_string(++position), description_text(item), quantity_text(item),
                        member_number_text(item, "packing") + " CTN",
                        money_text(member_number(item, "net_weight")),
                        money_text(member_number(item, "gross_weight"))});
    }
    rows.push_back({"TOTAL", "", number_text(values.quantity),
                    number_text(values.packages) + " CARTONS", money_text(values.net_weight),
                    money_text(values.gross_weight)});
    body += text_table_xml(page, rows, kPackingGoodsWeights);
    body += empty_paragraph_xml();

    // Appends straight to body through the captured reference, so the calls below have to stay in
    // reading order. Label and value share a plain run and the unit is a bold one, whose text
    // starts with the space that parts it from the value.
    auto const summary = [&](std::string_view label, std::string value, std::string_view unit) {
        append_cell_paragraph_xml(
            body, {DocxRun{std::string(label) + value, false}, DocxRun{std::string(unit), true}},
            0);
    };
    // These lines read the same sums as the total row above, so the two agree.
    summary("Total Packages: ", number_text(values.packages), " CARTONS");
    summary("Total Net Weight: ", money_text(values.net_weight), " KGS");
    summary("Total Gross Weight: ", money_text(values.gross_weight), " KGS");
}

}  // namespace

// The sums and places are worked out before anything is written, since both the opening and the
// goods part read them.
std::string render_contract_set(const RenderContext& context, const PageState& page,
                                std::string_view type) {
    SetValues const values = set_values(context);
    std::string body;
    append_opening(body, context, page, type, values);
    if (type == "cs") {
        append_contract(body, context, page, values);
    } else if (type == "cinv") {
        append_invoice(body, context, page, values);
    } else {
        // Taken for every type other than "cs" and "cinv", so a caller has to pass one of the
        // set's own types; an unknown one would be laid out as a packing list.
        append_packing_list(body, context, page, values);
    }
    body += empty_paragraph_xml();
    // The signature table closes all three types, which is why it stands outside the branches.
    body += table_xml_sized(page, {{"Buyer / Confirmation", "Authorized Signature & Stamp"}}, 0,
                            kHalvesWeights);
    return body;
}

}  // namespace zv::services::docx
