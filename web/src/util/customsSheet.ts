// What the English customs sheets (contract, invoice, packing list) show. Amounts carry the
// deal's currency and the total line its Incoterm, as the DOCX export of the same set does.

import { amountInWords } from './amountInWords'
import { itemTotals, type ItemTotals } from './itemTotals'
import { formatMoney, formatQty } from './numberFormat'
import { fieldText, firstText, textOr, type Fields, type Snapshot } from './snapshot'

export interface GoodsCell {
  text: string
  /** Second, smaller line of a description cell. */
  sub?: string
  numeric?: boolean
}

export interface GoodsTable {
  columns: string[]
  rows: GoodsCell[][]
  footer: { text: string; span: number }[]
}

export interface InfoGridRow {
  cells: { label: string; lines: string[]; span?: number }[]
}

export interface CustomsTradeModel {
  type: 'cs' | 'cinv' | 'cpl'
  title: string
  numberLabel: string
  signedAt: string
  sellerName: string
  sellerAddress: string
  sellerTel: string
  buyerName: string
  buyerAddress: string
  buyerTel: string
  infoGrid: InfoGridRow[]
  goods: GoodsTable
  amountInWords: { label: string; text: string } | null
  totals: ItemTotals
  contractTerms: { label: string; value: string }[]
  signature: { buyerRule: string; sellerRule: string }
}

export const GENERAL_TERMS: readonly string[] = [
  'Any claim regarding quality shall be submitted within 30 days after arrival of goods with third-party survey report.',
  'Force majeure clause applies as per standard ICC rules.',
  'All disputes shall be submitted to CIETAC for arbitration in accordance with its rules.',
  'This contract shall enter into force upon signature by both parties.',
]

const TITLES = { cs: 'SALES CONTRACT', cinv: 'COMMERCIAL INVOICE', cpl: 'PACKING LIST' } as const

function describedCell(item: Fields): GoodsCell {
  const spec = fieldText(item, 'spec_model')
  return spec === '' ? { text: fieldText(item, 'description') } : { text: fieldText(item, 'description'), sub: `SKU: ${spec}` }
}

function quantityText(item: Fields): string {
  return `${formatQty(item.qty)} ${fieldText(item, 'unit')}`
}

function goodsTable(snapshot: Snapshot, type: CustomsTradeModel['type'], to: string, currency: string, incoterm: string, totals: ItemTotals): GoodsTable {
  const money = (value: unknown): GoodsCell => ({ text: formatMoney(value), numeric: true })
  const total = `${currency} ${formatMoney(snapshot.total_amount)}`
  const position = (i: number): GoodsCell => ({ text: String(i + 1) })
  if (type === 'cs') {
    return {
      columns: ['NO.', 'COMMODITY & SPECIFICATION', 'QUANTITY', 'UNIT PRICE', 'AMOUNT'],
      rows: snapshot.items.map((item, i) => [position(i), describedCell(item), { text: quantityText(item), numeric: true },
        money(item.unit_price), money(item.amount)]),
      footer: [{ text: `TOTAL ${incoterm} ${to} (${currency}):`, span: 3 }, { text: formatQty(totals.qty), span: 1 }, { text: total, span: 1 }],
    }
  }
  if (type === 'cinv') {
    return {
      columns: ['NO.', 'COMMODITY & SPECIFICATION', 'H.S CODE', "Q'TY", 'UNIT', `UNIT PRICE (${currency})`, `EXTENSION (${currency})`],
      rows: snapshot.items.map((item, i) => [position(i), describedCell(item), { text: fieldText(item, 'hs_code') },
        { text: formatQty(item.qty), numeric: true }, { text: fieldText(item, 'unit') }, money(item.unit_price), money(item.amount)]),
      footer: [{ text: `TOTAL (${incoterm} ${to}):`, span: 5 }, { text: formatQty(totals.qty), span: 1 }, { text: total, span: 1 }],
    }
  }
  return {
    columns: ['NO.', 'DESCRIPTION OF GOODS', "Q'TY", 'PACKAGES', 'N.W.(KG)', 'G.W.(KG)'],
    rows: snapshot.items.map((item, i) => [position(i), describedCell(item), { text: quantityText(item), numeric: true },
      { text: `${formatQty(item.packing)} CTN`, numeric: true }, money(item.net_weight), money(item.gross_weight)]),
    footer: [{ text: 'TOTAL:', span: 2 }, { text: formatQty(totals.qty), span: 1 }, { text: `${formatQty(totals.packages)} CARTONS`, span: 1 },
      { text: formatMoney(totals.netWeight), span: 1 }, { text: formatMoney(totals.grossWeight), span: 1 }],
  }
}

export function customsTradeModel(snapshot: Snapshot, type: CustomsTradeModel['type']): CustomsTradeModel {
  const { deal, company, customer } = snapshot
  const sellerName = firstText(company, ['name_en', 'name'], '—')
  const sellerAddress = firstText(company, ['address_en', 'address'])
  const sellerTel = fieldText(company, 'tel')
  const buyerName = fieldText(customer, 'name')
  const buyerAddress = fieldText(customer, 'address')
  const buyerTel = fieldText(customer, 'tel')
  const to = textOr(deal, 'discharge_port', fieldText(deal, 'destination'))
  const from = textOr(deal, 'exit_port', fieldText(deal, 'destination'))
  const currency = textOr(deal, 'currency', 'USD')
  const incoterm = textOr(deal, 'incoterm', 'CIF')
  const totals = itemTotals(snapshot.items)
  const shownBuyer = buyerName || '—'
  const withTel = (lines: string[], tel: string): string[] =>
    [...lines, ...(tel === '' ? [] : [`Tel: ${tel}`])].filter((line) => line !== '')

  const infoGrid: InfoGridRow[] = [
    { cells: [{ label: 'Seller', lines: withTel([sellerName, sellerAddress], sellerTel) }, { label: 'Invoice No.', lines: [snapshot.doc_no] }] },
    { cells: [{ label: 'Consignee', lines: withTel([shownBuyer, buyerAddress], buyerTel) }, { label: 'Date', lines: [snapshot.issue_date] }] },
    { cells: [{ label: 'Notify Party', lines: withTel([shownBuyer, buyerAddress], '') }, { label: 'Contract No.', lines: [textOr(deal, 'contract_no', snapshot.doc_no)] }] },
    { cells: [{ label: 'From', lines: [from] }, { label: 'To', lines: [to] }] },
    { cells: [{ label: 'Terms', lines: [`${fieldText(deal, 'incoterm')} ${to}`] }, { label: 'Payment', lines: [fieldText(deal, 'payment_terms')] }] },
    { cells: [{ label: 'Container No.', lines: ['/'] }, { label: 'Package', lines: [textOr(deal, 'package_type', 'CARTONS')] }] },
    { cells: [{ label: 'Marks & Nos.', lines: [textOr(deal, 'marks', 'N/M')], span: 3 }] },
  ]

  const words = type !== 'cpl' && snapshot.total_amount > 0
    ? { label: type === 'cs' ? 'AMOUNT IN WORDS:' : 'SAY TOTAL:', text: ` ${currency} ${amountInWords(snapshot.total_amount)}` }
    : null

  return {
    type,
    title: TITLES[type],
    numberLabel: type === 'cs' ? 'Contract No.:' : 'Invoice No.:',
    signedAt: from,
    sellerName,
    sellerAddress,
    sellerTel,
    buyerName: shownBuyer,
    buyerAddress,
    buyerTel,
    infoGrid,
    goods: goodsTable(snapshot, type, to, currency, incoterm, totals),
    amountInWords: words,
    totals,
    contractTerms: [
      { label: '1. P.O.L:', value: from },
      { label: '2. P.O.D:', value: to },
      { label: '3. Terms:', value: `${fieldText(deal, 'incoterm')} ${to}` },
      { label: '4. Packing:', value: textOr(deal, 'package_type', 'CARTONS, suitable for ocean transportation.') },
      { label: '5. Marks:', value: textOr(deal, 'marks', 'N/M') },
      { label: '6. Payment:', value: fieldText(deal, 'payment_terms') },
      { label: '7. Shipment:', value: textOr(deal, 'shipment_date', 'WITHIN 30 DAYS AFTER RECEIPT OF DEPOSIT.') },
      { label: '8. Insurance:', value: 'BY SELLER FOR 110% OF INVOICE VALUE.' },
    ],
    signature: { buyerRule: buyerName, sellerRule: sellerName },
  }
}
