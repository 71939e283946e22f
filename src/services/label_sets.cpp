/*
 * Builds the JSON set of labels and clauses for one language out of constant tables. label_set
 * looks the requested code up first; the entry found names the label column to read and tells
 * which of the two clause lists goes with it. Keys and texts are tied by position alone, so a
 * label added, removed or moved in the key list needs the same change in every column. The tables
 * are never written, so calls share no changing state.
 */
#include "services/label_sets.h"

#include <array>
#include <span>

namespace zv::services {

namespace {

// The array sizes catch only half of the mistakes: a list with too many texts does not compile,
// but one with too few does, and its last entries become empty strings.
constexpr std::size_t kLabelCount = 18;
constexpr std::size_t kClauseCount = 10;

// Label keys in the order of every text column below.
constexpr std::array<std::string_view, kLabelCount> kLabelKeys{
    "seller", "buyer",     "description", "unit",    "qty",         "unit_price",
    "amount", "total",     "say_total",   "only",    "terms_title", "date",
    "no",     "incoterms", "destination", "payment", "shipment",    "validity"};

// `lang` is matched against LanguageCode::column, not against the code a caller asks for.
struct LabelColumn {
    std::string_view lang;
    std::array<std::string_view, kLabelCount> texts;
};

// One column per language; zh-cn shares the zh column.
constexpr std::array<LabelColumn, 11> kLabelColumns{
    {{"zh",
      {"出单人", "收货人", "品名", "单位", "数量", "单价", "金额", "合计", "合计金额", "整",
       "条款与条件", "日期", "编号", "贸易术语", "目的港", "付款方式", "装运", "有效期"}},
     {"en",
      {"SELLER", "BUYER", "DESCRIPTION", "UNIT", "QTY", "UNIT PRICE", "AMOUNT", "TOTAL",
       "SAY TOTAL", "ONLY", "TERMS & CONDITIONS", "DATE", "NO.", "INCOTERMS", "DESTINATION",
       "PAYMENT", "SHIPMENT", "VALIDITY"}},
     {"de",
      {"VERKÄUFER", "KÄUFER", "BESCHREIBUNG", "EINHEIT", "MENGE", "EINZELPREIS", "BETRAG", "GESAMT",
       "GESAMTBETRAG", "NUR", "BEDINGUNGEN", "DATUM", "NR.", "INCOTERMS", "ZIELORT", "ZAHLUNG",
       "VERSAND", "GÜLTIGKEIT"}},
     {"fr",
      {"VENDEUR", "ACHETEUR", "DÉSIGNATION", "UNITÉ", "QTÉ", "PRIX UNITAIRE", "MONTANT", "TOTAL",
       "TOTAL ÉCRIT", "SEULEMENT", "CONDITIONS", "DATE", "N°", "INCOTERMS", "DESTINATION",
       "PAIEMENT", "EXPÉDITION", "VALIDITÉ"}},
     {"es",
      {"VENDEDOR", "COMPRADOR", "DESCRIPCIÓN", "UNIDAD", "CANTIDAD", "PRECIO UNITARIO", "IMPORTE",
       "TOTAL", "TOTAL EN LETRAS", "SOLAMENTE", "CONDICIONES", "FECHA", "N.º", "INCOTERMS",
       "DESTINO", "PAGO", "ENVÍO", "VALIDEZ"}},
     {"it",
      {"VENDITORE", "ACQUIRENTE", "DESCRIZIONE", "UNITÀ", "QUANTITÀ", "PREZZO UNITARIO", "IMPORTO",
       "TOTALE", "TOTALE IN LETTERE", "SOLTANTO", "CONDIZIONI", "DATA", "N.", "INCOTERMS",
       "DESTINAZIONE", "PAGAMENTO", "SPEDIZIONE", "VALIDITÀ"}},
     {"pt",
      {"VENDEDOR", "COMPRADOR", "DESCRIÇÃO", "UNIDADE", "QUANTIDADE", "PREÇO UNITÁRIO", "VALOR",
       "TOTAL", "TOTAL POR EXTENSO", "APENAS", "CONDIÇÕES", "DATA", "N.º", "INCOTERMS", "DESTINO",
       "PAGAMENTO", "ENVIO", "VALIDADE"}},
     {"ru",
      {"ПРОДАВЕЦ", "ПОКУПАТЕЛЬ", "ОПИСАНИЕ", "ЕД.", "КОЛ-ВО", "ЦЕНА ЗА ЕД.", "СУММА", "ИТОГО",
       "ИТОГО ПРОПИСЬЮ", "ТОЛЬКО", "УСЛОВИЯ", "ДАТА", "№", "ИНКОТЕРМС", "ПУНКТ НАЗНАЧЕНИЯ",
       "ОПЛАТА", "ОТГРУЗКА", "СРОК ДЕЙСТВИЯ"}},
     {"ja",
      {"売主", "買主", "品名", "単位", "数量", "単価", "金額", "合計", "合計金額", "也", "取引条件",
       "日付", "番号", "インコタームズ", "仕向地", "支払条件", "出荷", "有効期限"}},
     {"ko",
      {"판매자", "구매자", "품명", "단위", "수량", "단가", "금액", "합계", "총액", "정",
       "거래 조건", "날짜", "번호", "인코텀즈", "목적지", "지급 조건", "선적", "유효 기간"}},
     {"ar",
      {"البائع", "المشتري", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "المبلغ", "الإجمالي",
       "الإجمالي كتابة", "فقط", "الشروط والأحكام", "التاريخ", "رقم", "إنكوترمز", "الوجهة", "الدفع",
       "الشحن", "الصلاحية"}}}};

// The clauses are fixed text with nothing filled in. Several point to a table, lead time or
// payment terms "above", so their wording fits only a document that prints those before the
// clauses.
constexpr std::array<std::string_view, kClauseCount> kChineseClauses{
    "商品、数量与价格：如上表所列。",
    "质量标准：货物应符合双方确认的样品与规格。",
    "包装：出口标准包装，适合长途海运/空运。",
    "装运与交货：按上述交期内交货；除另有约定外允许分批装运。",
    "付款：按上述付款方式执行。",
    "保险：如买方要求，由卖方按发票金额 110% 投保。",
    "检验与索赔：任何不符应在货物到达后 30 日内提出。",
    "质保：卖方保证货物无材料及工艺缺陷。",
    "不可抗力：因不可控事件造成的延误，双方互不承担责任。",
    "法律与仲裁：适用中华人民共和国法律；争议提交仲裁解决。"};

// Used for every language but Chinese: "de" gets German labels with these English clauses.
// Neighbouring literals without a comma join into one clause, so a comma lost between two clauses
// would merge them and leave the last entry empty.
constexpr std::array<std::string_view, kClauseCount> kEnglishClauses{
    "Goods, Quantity and Price: as specified in the above table.",
    "Quality Standard: goods shall conform to the samples and specifications confirmed by both "
    "parties.",
    "Packing: export standard packing, suitable for long-distance sea/air shipment.",
    "Shipment & Delivery: within the lead time stated above; partial shipment allowed unless "
    "otherwise agreed.",
    "Payment: as per the payment terms stated above.",
    "Insurance: to be effected by the seller for 110% of invoice value if required by the buyer.",
    "Inspection & Claim: any discrepancy shall be claimed within 30 days after arrival of goods.",
    "Warranty: seller warrants goods free from defects in material and workmanship.",
    "Force Majeure: neither party shall be liable for delays caused by events beyond reasonable "
    "control.",
    "Law & Arbitration: governed by the laws of the People’s Republic of China; disputes to be "
    "settled by arbitration."};

// The codes served and the label column each one reads.
struct LanguageCode {
    // Compared with the request and handed back as "lang".
    std::string_view code;
    // Must equal the `lang` of an entry in kLabelColumns.
    std::string_view column;
    bool chinese_clauses;
};

// Twelve codes share eleven columns: "zh-cn" and "zh" give the same labels and clauses and differ
// only in the "lang" returned.
constexpr std::array<LanguageCode, 12> kLanguageCodes{{
    {"zh-cn", "zh", true},
    {"zh", "zh", true},
    {"en", "en", false},
    {"de", "de", false},
    {"fr", "fr", false},
    {"es", "es", false},
    {"it", "it", false},
    {"pt", "pt", false},
    {"ru", "ru", false},
    {"ja", "ja", false},
    {"ko", "ko", false},
    {"ar", "ar", false},
}};

// The comparison is exact, so "EN" or "en-us" finds nothing. The pointer refers to the constant
// table and stays valid for the whole run.
const LanguageCode* find_code(std::string_view lang) {
    for (auto const& entry : kLanguageCodes)
        if (entry.code == lang) return &entry;
    return nullptr;
}

const LabelColumn& column_of(std::string_view name) {
    for (auto const& column : kLabelColumns)
        if (column.lang == name) return column;
    // The front column is the Chinese one, so a mistyped column name in kLanguageCodes would show
    // up as Chinese labels, not as an error.
    return kLabelColumns.front();  // unreachable: every code names an existing column
}

nlohmann::json text_list(std::span<const std::string_view> texts) {
    auto list = nlohmann::json::array();
    for (auto text : texts) list.push_back(text);
    return list;
}

}  // namespace

// For "zh-cn" the entry found leads to column "zh" and the Chinese clauses; an unknown code
// returns before any JSON is built.
std::optional<nlohmann::json> label_set(std::string_view lang) {
    auto const* code = find_code(lang);
    if (code == nullptr) return std::nullopt;

    auto const& column = column_of(code->column);
    auto labels = nlohmann::json::object();
    // For "de", i = 0 pairs "seller" with "VERKÄUFER". The JSON object sorts its keys, so the
    // order of kLabelKeys does not survive in the result.
    for (std::size_t i = 0; i < kLabelCount; ++i)
        labels[std::string(kLabelKeys[i])] = column.texts[i];

    auto set = nlohmann::json::object();
    // Both arms of the choice must have one type, so the two clause lists have to keep the same
    // length.
    set["clauses"] = text_list(code->chinese_clauses ? kChineseClauses : kEnglishClauses);
    set["labels"] = std::move(labels);
    set["lang"] = code->code;
    return set;
}

}  // namespace zv::services
