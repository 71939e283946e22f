// The Chinese customs export declaration: a title, the ten-column header grid of labelled
// cells, the goods table and the declarant block, set in 8 pt on a landscape page.

#include "services/docx/layouts.h"
#include "services/docx/tables.h"
#include "services/docx/values.h"

namespace zv::services::docx {

namespace {

// Sizes here are half-points, so 28 sets the title in 14 pt. It is passed to the title paragraph
// directly and does not follow the text size in PageState.
constexpr std::uint32_t kTitleSize = 28;
constexpr std::string_view kFallbackCustomsCode = "91330200XXXXXXXXXX";

// Ten equal columns. The round brackets matter: they ask for ten entries of 1, where braces would
// give two entries, 10 and 1. The spans in each row of header_rows add up to this ten.
const Weights kHeaderWeights(10, 1);
// Nine relative widths, one per entry of kGoodsHeader and in the same order. They add up to 100,
// so the goods name column takes 21 parts of the width and the item number 4.
const Weights kGoodsWeights = {4, 11, 21, 11, 15, 9, 12, 11, 6};
// Six equal columns for the declarant block; its rows span 1+1+1+1+1+1, 1+2+2+1 and 4+2.
const Weights kDeclarantWeights(6, 1);

// The order here fixes the column order of the goods table: kGoodsWeights and the cells built in
// goods_rows follow it by position, so a column is added, moved or removed in all three together.
const TextRow kGoodsHeader = {
    "项号",         "商品编号",         "商品名称及规格型号", "数量及单位", "单价/总价/币制",
    "原产国(地区)", "最终目的国(地区)", "境内货源地",         "征免"};

SpannedCell plain(std::string text, std::uint32_t span) {
    return SpannedCell{std::move(text), span, false};
}

SpannedCell emphasised(std::string text, std::uint32_t span) {
    return SpannedCell{std::move(text), span, true};
}

// A label above its value, in one paragraph.
SpannedCell labelled(std::string_view label, const std::string& value, std::uint32_t span) {
    // The newline stays even when the value is empty, so a missing field still shows its label
    // with an empty line below it.
    return plain(std::string(label) + "\n" + value, span);
}

// The fallback replaces only a text of length zero; a text of blanks counts as given and is kept.
std::string or_default(std::string text, std::string_view fallback) {
    return text.empty() ? std::string(fallback) : text;
}

// Builds the grid from the top down, with spans that fill the ten columns of kHeaderWeights in
// each row. Changing one span means changing another in the same row: the second row, for example,
// is 3+1+2+2+2.
SpannedRows header_rows(const RenderContext& context) {
    Json const& deal = context.deal;
    auto const text = [&](std::string_view key) { return deal_text(context, key); };
    // Takes the fallback as a view, so a call such as text_or("goods_place", text("exit_port"))
    // passes a temporary string; it lives until the full expression ends, which is long enough for
    // the lookup.
    auto const text_or = [&](std::string_view key, std::string_view fallback) {
        return field_text_or(deal, key, fallback);
    };
    // Both party codes share this chain: the deal's own field first, then the company's credit
    // code, then the constant. The constant is used only when the credit code is empty.
    std::string const fallback_code =
        context.credit_code.empty() ? std::string(kFallbackCustomsCode) : context.credit_code;
    std::string const shipper_code = text_or("seller_customs", fallback_code);
    std::string const producer_code = text_or("producer_customs", fallback_code);
    // Read once because two rows print it, the supervision row and the contract row, and both must
    // show the same country.
    std::string const dest_country = text("dest_country");
    Json const& items = context.items;

    // Rows are positional and carry no keys, so their order here is their order on the page.
    // Package counts go through number_text and the two weights through money_text, each summed
    // over all items of the snapshot.
    return {
        {
            plain("预录入编号：" + text("customs_pre_entry_no"), 4),
            plain("海关编号：" + text("customs_no"), 4),
            plain("（海关）", 2),
        },
        {
            labelled("境内发货人 (" + shipper_code + ")", context.seller_name, 3),
            labelled("出境关别", text("exit_customs"), 1),
            labelled("出口日期", text("export_date"), 2),
            labelled("申报日期", text("declaration_date"), 2),
            labelled("备案号", text("record_no"), 2),
        },
        {
            labelled("境外收货人", display_text(context.customer, "name"), 3),
            labelled("运输方式", text_or("transport_mode", "水路运输"), 1),
            labelled("运输工具名称及航次号", text("transport_tool"), 3),
            labelled("提运单号", text("bill_no"), 2),
            labelled("货物存放地点", text_or("goods_place", text("exit_port")), 1),
        },
        {
            labelled("生产销售单位 (" + producer_code + ")", context.seller_name, 3),
            labelled("监管方式", text_or("supervision_mode", "0110") + " 一般贸易", 1),
            labelled("征免性质", text_or("duty_nature", "一般征税"), 2),
            labelled("许可证号", text("license_no"), 2),
            labelled("运抵国(地区)", dest_country, 2),
        },
        {
            labelled("合同协议号", text_or("contract_no", context.doc_no), 3),
            labelled("贸易国(地区)", text("trade_country"), 2),
            labelled("运抵国(地区)", dest_country, 2),
            labelled("指运港", text_or("discharge_port", text("destination")), 2),
            labelled("离境口岸", text("exit_port"), 1),
        },
        {
            labelled("包装种类", text("package_type"), 3),
            labelled("件数", number_text(sum_items_field(items, "packing")), 1),
            labelled("毛重(千克)", money_text(sum_items_field(items, "gross_weight")), 1),
            labelled("净重(千克)", money_text(sum_items_field(items, "net_weight")), 1),
            labelled("成交方式", text_or("deal_mode", "CIF"), 1),
            labelled("运费", text("freight"), 1),
            labelled("保费", text("premium"), 1),
            labelled("杂费", text("misc_fee"), 1),
        },
        {labelled("随附单证及编号", text("attach_doc"), 10)},
        {labelled("标记唛码及备注", text_or("marks", "N/M"), 10)},
    };
}

// Joins the description with at most one further line. The specification wins: the declared
// elements are used only when spec_model is empty, so an item with both shows just the
// specification. With neither, the description stands alone without a trailing newline.
std::string goods_name(const Json& item) {
    std::string text = display_text(item, "description");
    std::string const spec = display_text(item, "spec_model");
    std::string const elements = display_text(item, "declare_elements");
    if (!spec.empty()) {
        text += "\n" + spec;
    } else if (!elements.empty()) {
        text += "\n" + elements;
    }
    return text;
}

TextRows goods_rows(const RenderContext& context) {
    TextRows rows;
    // One place more than the items, for the header row. An empty item list therefore yields a
    // table of the header alone.
    rows.reserve(context.items.size() + 1);
    rows.push_back(kGoodsHeader);
    std::size_t position = 0;
    for (Json const& item : context.items) {
        // Cells go in the order of kGoodsHeader. The counter is raised before use, so items are
        // numbered from 1 in array order. Quantity and unit are joined without a space above the
        // net weight; unit price, amount and currency take three lines, and the currency is the
        // same for the whole document.
        rows.push_back({
            std::to_string(++position),
            item_hs_code(item),
            goods_name(item),
            member_number_text(item, "qty") + display_text(item, "unit") + "\n" +
                member_number_text(item, "net_weight") + "千克",
            money_text(member_number(item, "unit_price")) + "\n" +
                money_text(member_number(item, "amount")) + "\n" + context.currency,
            or_default(display_text(item, "origin_country"), "中国"),
            or_default(display_text(item, "dest_country"), "美国"),
            or_default(display_text(item, "source_region"), "—"),
            or_default(display_text(item, "duty_exemption"), "照章征税"),
        });
    }
    return rows;
}

// Only the declarant's name varies, falling back to the seller. The empty cells are needed all the
// same: they leave room to fill in by hand and keep each row at six columns.
SpannedRows declarant_rows(const RenderContext& context) {
    return {
        {emphasised("报关人员", 1), plain("", 1), emphasised("报关人员证号", 1), plain("", 1),
         emphasised("电话", 1), plain("", 1)},
        {emphasised("申报单位", 1),
         plain(field_text_or(context.deal, "declarant", context.seller_name), 2),
         emphasised("兹申明对以上内容承担如实申报、依法纳税之法律责任", 2),
         emphasised("海关批注及签章", 1)},
        {emphasised("申报单位（签章）", 4), plain("", 2)},
    };
}

}  // namespace

std::string render_declaration(const RenderContext& context, const PageState& page) {
    std::string body;
    // The Chinese half of a title is optional in DocTitle, hence value_or; the "decl" row has one.
    append_paragraph_xml(body, doc_title("decl").chinese.value_or(""), true, true, kTitleSize);
    body += empty_paragraph_xml();
    // The three tables share one PageState, so they are built for the same total width although
    // their column counts are ten, nine and six.
    body += table_xml_spanned(page, header_rows(context), kHeaderWeights);
    body += table_xml_sized(page, goods_rows(context), 1, kGoodsWeights);
    body += table_xml_spanned(page, declarant_rows(context), kDeclarantWeights);
    return body;
}

}  // namespace zv::services::docx
