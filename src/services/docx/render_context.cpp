/*
 * Gathers what the layouts need from a snapshot into one RenderContext and holds the titles by
 * document type. Members that are missing or of the wrong kind are replaced by shared empty
 * values, so layouts can read fields and loop over items without checking first.
 */
#include "services/docx/render_context.h"

#include <array>

#include "services/docx/values.h"

namespace zv::services::docx {

namespace {

constexpr std::string_view kDefaultCurrency = "USD";

struct TitleRow {
    std::string_view type;
    DocTitle title;
};

// Keys are lower case and compared exactly, so callers lowercase the type first, as
// render_document_xml does. The three types of the English set have no Chinese title, and readers
// of that half must handle its absence.
constexpr std::array<TitleRow, 9> kTitles = {{
    {"quotation", {"报价单", "QUOTATION"}},
    {"pi", {"形式发票", "PROFORMA INVOICE"}},
    {"ci", {"商业发票", "COMMERCIAL INVOICE"}},
    {"sc", {"销售合同", "SALES CONTRACT"}},
    {"pl", {"装箱单", "PACKING LIST"}},
    {"cs", {std::nullopt, "SALES CONTRACT"}},
    {"cinv", {std::nullopt, "COMMERCIAL INVOICE"}},
    {"cpl", {std::nullopt, "PACKING LIST"}},
    {"decl", {"中华人民共和国海关出口货物报关单", "CUSTOMS DECLARATION"}},
}};
constexpr DocTitle kUnknownTitle = {"单据", "DOCUMENT"};

const Json& empty_object() {
    // Static, because the function returns a reference: a local object would be gone by the time
    // the caller used it.
    static Json const value = Json::object();
    return value;
}

const Json& empty_array() {
    static Json const value = Json::array();
    return value;
}

const Json& object_member(const Json& snapshot, std::string_view key) {
    Json const* const value = member(snapshot, key);
    // A member of another kind counts as missing: a "deal" holding text or null gives the empty
    // object.
    return value && value->is_object() ? *value : empty_object();
}

const Json& array_member(const Json& snapshot, std::string_view key) {
    Json const* const value = member(snapshot, key);
    return value && value->is_array() ? *value : empty_array();
}

}  // namespace

RenderContext make_render_context(const Json& snapshot) {
    Json const& deal = object_member(snapshot, "deal");
    Json const& company = object_member(snapshot, "company");
    Json const* const total = member(snapshot, "total_amount");
    // Designated initialisers must keep the order in which the struct declares its fields. An
    // absent total_amount gives 0, and the seller fields name the English key before the general
    // one.
    return RenderContext{
        .deal = deal,
        .company = company,
        .customer = object_member(snapshot, "customer"),
        .items = array_member(snapshot, "items"),
        .doc_no = display_text(snapshot, "doc_no"),
        .issue_date = display_text(snapshot, "issue_date"),
        .currency = field_text_or(deal, "currency", kDefaultCurrency),
        .seller_name = first_non_empty(company, "name_en", "name"),
        .seller_address = first_non_empty(company, "address_en", "address"),
        .credit_code = display_text(company, "credit_code"),
        .total = total ? json_number(*total) : 0,
    };
}

std::string deal_text(const RenderContext& context, std::string_view key) {
    return field_text_or(context.deal, key, "");
}

DocTitle doc_title(std::string_view lower_type) {
    for (TitleRow const& row : kTitles)
        if (row.type == lower_type) return row.title;
    // Reached by an empty type as well as an unknown one, so a title is always returned.
    return kUnknownTitle;
}

}  // namespace zv::services::docx
