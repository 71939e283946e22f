// What the common sheet (quotation, proforma, invoice, contract, packing list) shows,
// worked out from a snapshot so that the component only lays it out.

import { labelSetFor, sheetTitles, type LabelSet } from './labels'
import { commonPackages, sumOf } from './itemTotals'
import { formatMoney, formatQty } from './numberFormat'
import { fieldText, firstText, type Snapshot } from './snapshot'

export interface TermEntry {
  label: string
  value: string
}

export interface CommonSheetModel {
  type: string
  labels: LabelSet
  titles: { en: string; zh: string }
  sellerName: string
  sellerAddress: string
  /** The head's contact line, or empty when the company has neither telephone nor e-mail. */
  contactLine: string
  infoRow: [string, string, string, string]
  validityRow: [string, string] | null
  sellerLines: string[]
  buyerName: string
  buyerAddress: string
  buyerLines: string[]
  terms: TermEntry[]
  isPackingList: boolean
  columns: string[]
  rows: string[][]
  footer: { label: string; span: number; cells: string[] }
  clauses: string[]
  sayTotal: { label: string; text: string } | null
  signature: { left: string; right: string; sellerRule: string; buyerRule: string }
  foot: { left: string; right: string }
}

const CHINESE_MODE_LANGUAGES = ['zh-cn', 'zh', 'cn']

function sheetLanguage(snapshot: Snapshot): string {
  const raw = snapshot.deal.language
  return raw === undefined || raw === null ? 'zh-CN' : fieldText(snapshot.deal, 'language')
}

function prefixed(prefix: string, value: string): string[] {
  return value === '' ? [] : [prefix + value]
}

function itemRows(snapshot: Snapshot, packingList: boolean): string[][] {
  return snapshot.items.map((item, index) => {
    const head = [String(index + 1), fieldText(item, 'description'), fieldText(item, 'spec_model')]
    if (packingList) {
      return [...head, formatQty(commonPackages(item)), formatQty(item.qty), formatQty(item.net_weight),
        formatQty(item.gross_weight), formatQty(item.volume)]
    }
    return [...head, fieldText(item, 'hs_code'), fieldText(item, 'unit'), formatQty(item.qty),
      formatMoney(item.unit_price), formatMoney(item.amount)]
  })
}

export function commonSheetModel(snapshot: Snapshot): CommonSheetModel {
  const { deal, company, customer, items } = snapshot
  const type = snapshot.doc_type.toLowerCase()
  const labels = labelSetFor(sheetLanguage(snapshot))
  const foreign = !CHINESE_MODE_LANGUAGES.includes(sheetLanguage(snapshot).toLowerCase())
  const titles = sheetTitles(type)
  const sellerName = firstText(company, foreign ? ['name_en', 'name'] : ['name', 'name_en'], '—')
  const sellerAddress = firstText(company, foreign ? ['address_en', 'address'] : ['address', 'address_en'])
  const tel = fieldText(company, 'tel')
  const email = fieldText(company, 'email')
  const creditLabel = foreign ? 'Unified Social Credit Code' : '统一社会信用代码'
  const currency = fieldText(deal, 'currency')
  const isPackingList = type === 'pl'
  const validity = fieldText(deal, 'validity_date')
  const shipmentDate = fieldText(deal, 'shipment_date')
  const buyerName = fieldText(customer, 'name') || '—'

  const terms: TermEntry[] = [
    { label: labels.incoterms, value: `${fieldText(deal, 'incoterm')} ${fieldText(deal, 'incoterm_place')}` },
    { label: labels.destination, value: fieldText(deal, 'destination') },
    { label: labels.payment, value: fieldText(deal, 'payment_terms') },
    ...(shipmentDate === '' ? [] : [{ label: labels.shipment, value: shipmentDate }]),
  ]

  const columns = isPackingList
    ? [labels.no, labels.description, labels.spec, 'Pkgs', labels.qty, 'N.W.(kg)', 'G.W.(kg)', 'Vol.(m³)']
    : [labels.no, labels.description, labels.spec, 'HS Code', labels.unit, labels.qty, labels.unitPrice, labels.amount]

  const footer = isPackingList
    ? {
        label: 'TOTAL',
        span: 3,
        cells: [formatQty(items.reduce((sum, item) => sum + commonPackages(item), 0)), formatQty(sumOf(items, 'qty')),
          formatQty(sumOf(items, 'net_weight')), formatQty(sumOf(items, 'gross_weight')), formatQty(sumOf(items, 'volume'))],
      }
    : { label: `${labels.total} (${currency})`, span: 7, cells: [formatMoney(snapshot.total_amount)] }

  return {
    type,
    labels,
    titles,
    sellerName,
    sellerAddress,
    contactLine: tel === '' && email === '' ? '' : ` Tel: ${tel}   ${email}`,
    infoRow: [labels.no, snapshot.doc_no, labels.date, snapshot.issue_date],
    validityRow: validity === '' ? null : [labels.validity, validity],
    sellerLines: [
      ...prefixed(`${creditLabel}: `, fieldText(company, 'credit_code')),
      ...prefixed('TEL: ', tel),
      ...prefixed('EMAIL: ', email),
    ],
    buyerName,
    buyerAddress: fieldText(customer, 'address'),
    buyerLines: [...prefixed('ATTN: ', fieldText(customer, 'contact')), ...prefixed('COUNTRY: ', fieldText(customer, 'country'))],
    terms,
    isPackingList,
    columns,
    rows: itemRows(snapshot, isPackingList),
    footer,
    clauses: type === 'sc' ? [...labels.clauses] : [],
    sayTotal:
      !isPackingList && snapshot.total_amount > 0
        ? { label: `${labels.sayTotal}:`, text: ` ${currency} ${formatMoney(snapshot.total_amount)} ${labels.only}. ` }
        : null,
    signature: {
      left: `${labels.seller} / 签名盖章`,
      right: `${labels.buyer} / 确认`,
      sellerRule: sellerName,
      buyerRule: fieldText(customer, 'name'),
    },
    foot: { left: sellerName, right: `${titles.en} · ${snapshot.doc_no}` },
  }
}
