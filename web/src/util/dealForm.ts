// The deal editor's data: initial values, what a stored deal fills in, the checks, the
// amounts and the request bodies.

export const CUSTOMS_MEMBERS = [
  'customs_pre_entry_no', 'customs_no', 'export_date', 'declaration_date', 'record_no', 'exit_customs',
  'transport_mode', 'transport_tool', 'bill_no', 'supervision_mode', 'duty_nature', 'license_no', 'contract_no',
  'trade_country', 'dest_country', 'discharge_port', 'exit_port', 'package_type', 'package_count', 'deal_mode',
  'freight', 'premium', 'misc_fee', 'attach_doc', 'marks', 'special_relation', 'price_affect', 'royalty',
  'formula_price', 'fixed_price', 'self_declare', 'declarant',
] as const

export const CUSTOMS_INITIAL: Record<string, string> = {
  transport_mode: '水路运输',
  supervision_mode: '0110',
  duty_nature: '一般征税',
  deal_mode: 'CIF',
}

// Copied as returned when a stored deal is edited.
export const TERM_MEMBERS = [
  'title', 'company_id', 'customer_id', 'incoterm', 'incoterm_place', 'destination', 'currency', 'payment_terms',
  'lead_time', 'shipment_date', 'validity_date', 'template_id', 'language', 'status',
] as const

export const ITEM_MEMBERS = [
  'product_id', 'description', 'spec_model', 'hs_code', 'unit', 'qty', 'unit_price', 'gross_weight', 'net_weight',
  'volume', 'packing', 'origin_country', 'dest_country', 'source_region', 'duty_exemption', 'declare_elements',
] as const

export const ITEM_CUSTOMS_INITIAL = {
  origin_country: '中国',
  dest_country: '美国',
  duty_exemption: '照章征税',
  source_region: '',
  declare_elements: '',
}

export const SEQUENCE_TYPES = ['QT', 'PI', 'CI', 'SC', 'PL', 'CS', 'CINV', 'CPL', 'DECL'] as const

export type DealItem = Record<string, unknown> & {
  product_id: number
  qty: number | string
  unit_price: number | string
}

export type DealForm = Record<string, unknown> & {
  title: string
  company_id: number
  customer_id: number
  currency: string
  items: DealItem[]
}

export function newDealForm(): DealForm {
  const form: DealForm = {
    title: '', company_id: 0, customer_id: 0, incoterm: 'FOB', incoterm_place: '', destination: '',
    currency: 'USD', payment_terms: 'T/T', lead_time: '', shipment_date: '', validity_date: '',
    template_id: 0, language: 'zh-CN', status: 'draft', items: [],
  }
  for (const m of CUSTOMS_MEMBERS) form[m] = CUSTOMS_INITIAL[m] ?? ''
  return form
}

export function newItem(): DealItem {
  return {
    product_id: 0, qty: 1, unit_price: 0, amount: 0, gross_weight: 0, net_weight: 0, volume: 0,
    description: '', spec_model: '', hs_code: '', unit: '', packing: '', photo_path: '', ...ITEM_CUSTOMS_INITIAL,
  }
}

// A stored deal laid over the form: terms as returned, customs members falling back to their
// initial values when null or absent, items over the item customs initial values.
export function fillFromDetail(form: DealForm, detail: Record<string, unknown>): void {
  const target = form as Record<string, unknown>
  for (const m of TERM_MEMBERS) target[m] = detail[m]
  for (const m of CUSTOMS_MEMBERS) {
    const v = detail[m]
    target[m] = v === null || v === undefined ? (CUSTOMS_INITIAL[m] ?? '') : v
  }
  const items = Array.isArray(detail.items) ? (detail.items as Record<string, unknown>[]) : []
  form.items = items.map((item) => ({ ...ITEM_CUSTOMS_INITIAL, ...item }) as unknown as DealItem)
}

export function asNumber(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value === '' || value === null ? 0 : value)
  return Number.isFinite(n) ? n : 0
}

export function itemAmount(item: { qty: unknown; unit_price: unknown }): number {
  return Math.round(asNumber(item.qty) * asNumber(item.unit_price) * 10000) / 10000
}

export function dealTotal(items: { qty: unknown; unit_price: unknown }[]): number {
  return Math.round(items.reduce((sum, item) => sum + itemAmount(item), 0) * 100) / 100
}

export function quantityTotal(items: { qty: unknown }[]): number {
  return items.reduce((sum, item) => sum + asNumber(item.qty), 0)
}

// Step 1 in order: seller, buyer, title; null when it may go on.
export function stepOneProblem(form: { company_id: unknown; customer_id: unknown; title: unknown }): string | null {
  if (!form.company_id) return '请选择卖方抬头'
  if (!form.customer_id) return '请选择买方客户'
  if (String(form.title ?? '').trim() === '') return '请填写业务单标题'
  return null
}

// The 46 deal members in their order; customs members never null.
export function dealBody(form: DealForm): Record<string, unknown> {
  const body: Record<string, unknown> = {}
  for (const m of TERM_MEMBERS) body[m] = form[m]
  for (const m of CUSTOMS_MEMBERS) {
    const v = form[m]
    body[m] = v === null || v === undefined ? '' : v
  }
  return body
}

// Each item's members; the amount and the order are the server's. An item's photo is kept.
export function itemsBody(items: DealItem[]): { items: Record<string, unknown>[] } {
  return {
    items: items.map((item) => {
      const out: Record<string, unknown> = {}
      for (const m of ITEM_MEMBERS) out[m] = item[m]
      out.photo_path = typeof item.photo_path === 'string' ? item.photo_path : ''
      return out
    }),
  }
}

// Choosing a product fills the item from it; "— 手填 —" (0) changes only the id.
export function applyProduct(form: DealForm, item: DealItem, productId: number, products: Record<string, unknown>[]): void {
  item.product_id = productId
  const product = products.find((p) => p.id === productId)
  if (!product) return
  item.description = product.name
  item.spec_model = product.spec_model
  item.hs_code = product.hs_code
  item.unit = product.unit
  if (asNumber(item.unit_price) === 0) item.unit_price = asNumber(product.unit_price)
  item.gross_weight = product.gross_weight
  item.net_weight = product.net_weight
  item.volume = product.volume
  item.packing = product.packing
  if (typeof product.currency === 'string' && product.currency !== '') form.currency = product.currency
}

export function dealListPath(search: string, status: string): string {
  const parts: string[] = []
  const q = search.trim()
  if (q !== '') parts.push(`search=${encodeURIComponent(q)}`)
  if (status !== '') parts.push(`status=${encodeURIComponent(status)}`)
  return '/deals' + (parts.length ? `?${parts.join('&')}` : '')
}

export function historyPath(field: string, text: string): string {
  return `/history/${encodeURIComponent(field)}?q=${encodeURIComponent(text.trim())}&limit=8`
}
