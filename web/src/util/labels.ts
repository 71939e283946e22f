// Texts of the printable sheets and of the document lists: label sets per language,
// contract clauses, sheet titles and the type labels of the preview and history pages.

export interface LabelSet {
  seller: string
  buyer: string
  description: string
  spec: string
  unit: string
  qty: string
  unitPrice: string
  amount: string
  total: string
  sayTotal: string
  only: string
  termsTitle: string
  date: string
  no: string
  incoterms: string
  destination: string
  payment: string
  shipment: string
  validity: string
  clauses: readonly string[]
}

const ENGLISH_CLAUSES: readonly string[] = [
  'Goods, Quantity and Price: as specified in the above table.',
  'Quality Standard: goods shall conform to the samples and specifications confirmed by both parties.',
  'Packing: export standard packing, suitable for long-distance sea/air shipment.',
  'Shipment & Delivery: within the lead time stated above; partial shipment allowed unless otherwise agreed.',
  'Payment: as per the payment terms stated above.',
  'Insurance: to be effected by the seller for 110% of invoice value if required by the buyer.',
  'Inspection & Claim: any discrepancy shall be claimed within 30 days after arrival of goods.',
  'Warranty: seller warrants goods free from defects in material and workmanship.',
  'Force Majeure: neither party shall be liable for delays caused by events beyond reasonable control.',
  'Law & Arbitration: governed by the laws of the People’s Republic of China; disputes to be settled by arbitration.',
]

const CHINESE_CLAUSES: readonly string[] = [
  '商品、数量与价格：如上表所列。',
  '质量标准：货物应符合双方确认的样品与规格。',
  '包装：出口标准包装，适合长途海运/空运。',
  '装运与交货：按上述交期内交货；除另有约定外允许分批装运。',
  '付款：按上述付款方式执行。',
  '保险：如买方要求，由卖方按发票金额 110% 投保。',
  '检验与索赔：任何不符应在货物到达后 30 日内提出。',
  '质保：卖方保证货物无材料及工艺缺陷。',
  '不可抗力：因不可控事件造成的延误，双方互不承担责任。',
  '法律与仲裁：适用中华人民共和国法律；争议提交仲裁解决。',
]

type Labels = Omit<LabelSet, 'clauses'>

// Column order of the rows below.
const KEYS: readonly (keyof Labels)[] = [
  'seller', 'buyer', 'description', 'spec', 'unit', 'qty', 'unitPrice', 'amount', 'total',
  'sayTotal', 'only', 'termsTitle', 'date', 'no', 'incoterms', 'destination', 'payment',
  'shipment', 'validity',
]

const ROWS: Record<string, readonly string[]> = {
  'zh-CN': ['出单人', '收货人', '品名', '规格/型号', '单位', '数量', '单价', '金额', '合计', '合计金额', '整',
    '条款与条件', '日期', '编号', '贸易术语', '目的港', '付款方式', '装运', '有效期'],
  en: ['SELLER', 'BUYER', 'DESCRIPTION', 'SPEC/MODEL', 'UNIT', 'QTY', 'UNIT PRICE', 'AMOUNT', 'TOTAL',
    'SAY TOTAL', 'ONLY', 'TERMS & CONDITIONS', 'DATE', 'NO.', 'INCOTERMS', 'DESTINATION', 'PAYMENT',
    'SHIPMENT', 'VALIDITY'],
  de: ['VERKÄUFER', 'KÄUFER', 'BESCHREIBUNG', 'SPEZIFIKATION', 'EINHEIT', 'MENGE', 'EINZELPREIS', 'BETRAG',
    'GESAMT', 'GESAMTBETRAG', 'NUR', 'BEDINGUNGEN', 'DATUM', 'NR.', 'INCOTERMS', 'ZIELORT', 'ZAHLUNG',
    'VERSAND', 'GÜLTIGKEIT'],
  fr: ['VENDEUR', 'ACHETEUR', 'DÉSIGNATION', 'SPÉCIFICATION', 'UNITÉ', 'QTÉ', 'PRIX UNITAIRE', 'MONTANT',
    'TOTAL', 'TOTAL ÉCRIT', 'SEULEMENT', 'CONDITIONS', 'DATE', 'N°', 'INCOTERMS', 'DESTINATION', 'PAIEMENT',
    'EXPÉDITION', 'VALIDITÉ'],
  es: ['VENDEDOR', 'COMPRADOR', 'DESCRIPCIÓN', 'ESPECIFICACIÓN', 'UNIDAD', 'CANTIDAD', 'PRECIO UNITARIO',
    'IMPORTE', 'TOTAL', 'TOTAL EN LETRAS', 'SOLAMENTE', 'CONDICIONES', 'FECHA', 'N.º', 'INCOTERMS', 'DESTINO',
    'PAGO', 'ENVÍO', 'VALIDEZ'],
  it: ['VENDITORE', 'ACQUIRENTE', 'DESCRIZIONE', 'SPECIFICA', 'UNITÀ', 'QUANTITÀ', 'PREZZO UNITARIO',
    'IMPORTO', 'TOTALE', 'TOTALE IN LETTERE', 'SOLTANTO', 'CONDIZIONI', 'DATA', 'N.', 'INCOTERMS',
    'DESTINAZIONE', 'PAGAMENTO', 'SPEDIZIONE', 'VALIDITÀ'],
  pt: ['VENDEDOR', 'COMPRADOR', 'DESCRIÇÃO', 'ESPECIFICAÇÃO', 'UNIDADE', 'QUANTIDADE', 'PREÇO UNITÁRIO',
    'VALOR', 'TOTAL', 'TOTAL POR EXTENSO', 'APENAS', 'CONDIÇÕES', 'DATA', 'N.º', 'INCOTERMS', 'DESTINO',
    'PAGAMENTO', 'ENVIO', 'VALIDADE'],
  ru: ['ПРОДАВЕЦ', 'ПОКУПАТЕЛЬ', 'ОПИСАНИЕ', 'СПЕЦИФИКАЦИЯ', 'ЕД.', 'КОЛ-ВО', 'ЦЕНА ЗА ЕД.', 'СУММА', 'ИТОГО',
    'ИТОГО ПРОПИСЬЮ', 'ТОЛЬКО', 'УСЛОВИЯ', 'ДАТА', '№', 'ИНКОТЕРМС', 'ПУНКТ НАЗНАЧЕНИЯ', 'ОПЛАТА',
    'ОТГРУЗКА', 'СРОК ДЕЙСТВИЯ'],
  ja: ['売主', '買主', '品名', '仕様', '単位', '数量', '単価', '金額', '合計', '合計金額', '也', '取引条件', '日付',
    '番号', 'インコタームズ', '仕向地', '支払条件', '出荷', '有効期限'],
  ko: ['판매자', '구매자', '품명', '사양', '단위', '수량', '단가', '금액', '합계', '총액', '정', '거래 조건', '날짜',
    '번호', '인코텀즈', '목적지', '지급 조건', '선적', '유효 기간'],
  ar: ['البائع', 'المشتري', 'الوصف', 'المواصفات', 'الوحدة', 'الكمية', 'سعر الوحدة', 'المبلغ', 'الإجمالي',
    'الإجمالي كتابة', 'فقط', 'الشروط والأحكام', 'التاريخ', 'رقم', 'إنكوترمز', 'الوجهة', 'الدفع', 'الشحن',
    'الصلاحية'],
}

function buildSet(row: readonly string[], clauses: readonly string[]): LabelSet {
  const labels = Object.fromEntries(KEYS.map((key, i) => [key, row[i]])) as unknown as Labels
  return { ...labels, clauses }
}

export const LABEL_SETS: Readonly<Record<string, LabelSet>> = Object.fromEntries(
  Object.entries(ROWS).map(([lang, row]) => [lang, buildSet(row, lang === 'zh-CN' ? CHINESE_CLAUSES : ENGLISH_CLAUSES)]),
)

/** The label set of a language code, looked up exactly; unknown codes get English. */
export function labelSetFor(lang: string): LabelSet {
  return Object.hasOwn(LABEL_SETS, lang) ? LABEL_SETS[lang] : LABEL_SETS.en
}

const SHEET_TITLES: Record<string, readonly [string, string]> = {
  quotation: ['QUOTATION', '报价单'],
  pi: ['PROFORMA INVOICE', '形式发票'],
  ci: ['COMMERCIAL INVOICE', '商业发票'],
  sc: ['SALES CONTRACT', '销售合同'],
  pl: ['PACKING LIST', '装箱单'],
}

/** English and Chinese title of a common sheet by its lower-cased type. */
export function sheetTitles(type: string): { en: string; zh: string } {
  const found = Object.hasOwn(SHEET_TITLES, type) ? SHEET_TITLES[type] : ['DOCUMENT', '单据']
  return { en: found[0], zh: found[1] }
}

const PREVIEW_TYPE_LABELS: Record<string, string> = {
  quotation: '报价单',
  pi: '形式发票',
  ci: '商业发票',
  sc: '销售合同',
  pl: '装箱单',
  cs: '报关合同 (EN)',
  cinv: '报关发票 (EN)',
  cpl: '报关箱单 (EN)',
  decl: '海关报关单',
}

/** Type label in the preview page's list; unknown types in upper case. */
export function previewTypeLabel(type: string): string {
  return Object.hasOwn(PREVIEW_TYPE_LABELS, type) ? PREVIEW_TYPE_LABELS[type] : type.toUpperCase()
}

/** Type label of the history page, or undefined for a type that has none. */
export function historyTypeLabelOf(type: string): string | undefined {
  if (!Object.hasOwn(PREVIEW_TYPE_LABELS, type)) return undefined
  return PREVIEW_TYPE_LABELS[type].replace(' (EN)', '')
}

/** Type label of the history page; unknown types as stored. */
export function historyTypeLabel(type: string): string {
  return historyTypeLabelOf(type) ?? type
}

export const CUSTOMS_TYPES: readonly string[] = ['cs', 'cinv', 'cpl', 'decl']

/** The customs sheet renders exactly these type texts; everything else is a common sheet. */
export function isCustomsType(docType: string): boolean {
  return CUSTOMS_TYPES.includes(docType)
}
