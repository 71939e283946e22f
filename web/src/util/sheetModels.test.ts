import { describe, expect, it } from 'vitest'
import { commonSheetModel } from './commonSheet'
import { customsTradeModel } from './customsSheet'
import { declarationModel } from './declarationSheet'
import { readSnapshot } from './snapshot'

const company = { name: '宁波某贸易有限公司', name_en: 'NINGBO ACME TRADING', address: '宁波', address_en: 'NINGBO', tel: '123', email: 'a@b.c', credit_code: '9133' }
const customer = { name: 'Buyer GmbH', address: 'Berlin', contact: 'Anna', country: 'DE', tel: '' }
const items = [
  { description: 'Cup', spec_model: 'C-1', hs_code: '6912', unit: 'PCS', qty: 100, unit_price: 1.5, amount: 150, packing: '5', net_weight: 10, gross_weight: 12, volume: 0.5 },
  { description: 'Plate', spec_model: '', unit: 'PCS', qty: 2.5, unit_price: 1000, amount: 2500, packing: '', net_weight: 1, gross_weight: 2 },
  { description: 'Bowl', packing: '纸箱', qty: 1 },
]

function snap(type: string, deal: Record<string, unknown> = {}, extra: Record<string, unknown> = {}) {
  return readSnapshot({ company, customer, items, deal, doc_type: type, doc_no: 'X-2026-000001', issue_date: '2026-01-02', total_amount: 2650, ...extra })
}

describe('commonSheetModel language', () => {
  it.each([
    [undefined, '出单人', '宁波某贸易有限公司', '统一社会信用代码'],
    ['zh-CN', '出单人', '宁波某贸易有限公司', '统一社会信用代码'],
    ['zh-cn', 'SELLER', '宁波某贸易有限公司', '统一社会信用代码'],
    ['zh', 'SELLER', '宁波某贸易有限公司', '统一社会信用代码'],
    ['de', 'VERKÄUFER', 'NINGBO ACME TRADING', 'Unified Social Credit Code'],
    ['', 'SELLER', 'NINGBO ACME TRADING', 'Unified Social Credit Code'],
  ])('language %j', (language, sellerLabel, sellerName, creditLabel) => {
    const model = commonSheetModel(snap('quotation', language === undefined ? {} : { language }))
    expect(model.labels.seller).toBe(sellerLabel)
    expect(model.sellerName).toBe(sellerName)
    expect(model.sellerLines[0]).toBe(`${creditLabel}: 9133`)
  })

  it('gives a German contract the English clauses', () => {
    const model = commonSheetModel(snap('sc', { language: 'de' }))
    expect(model.clauses).toHaveLength(10)
    expect(model.clauses[0]).toBe('Goods, Quantity and Price: as specified in the above table.')
    expect(commonSheetModel(snap('pi', { language: 'de' })).clauses).toEqual([])
  })
})

describe('commonSheetModel content', () => {
  it('fills an invoice', () => {
    const model = commonSheetModel(snap('ci', { language: 'en', currency: 'USD', incoterm: 'FOB', incoterm_place: 'NINGBO', validity_date: '2026-03-31' }))
    expect(model.titles).toEqual({ en: 'COMMERCIAL INVOICE', zh: '商业发票' })
    expect(model.contactLine).toBe(' Tel: 123   a@b.c')
    expect(model.validityRow).toEqual(['VALIDITY', '2026-03-31'])
    expect(model.terms.map((t) => t.label)).toEqual(['INCOTERMS', 'DESTINATION', 'PAYMENT'])
    expect(model.terms[0].value).toBe('FOB NINGBO')
    expect(model.rows[1]).toEqual(['2', 'Plate', '', '', 'PCS', '2.50', '1,000.00', '2,500.00'])
    expect(model.footer).toEqual({ label: 'TOTAL (USD)', span: 7, cells: ['2,650.00'] })
    expect(model.sayTotal).toEqual({ label: 'SAY TOTAL:', text: ' USD 2,650.00 ONLY. ' })
    expect(model.buyerLines).toEqual(['ATTN: Anna', 'COUNTRY: DE'])
    expect(model.foot).toEqual({ left: 'NINGBO ACME TRADING', right: 'COMMERCIAL INVOICE · X-2026-000001' })
  })

  it('counts packing-list packages and never prints the amount line', () => {
    const model = commonSheetModel(snap('pl', { shipment_date: '2026-02-01' }))
    expect(model.columns[3]).toBe('Pkgs')
    expect(model.rows.map((r) => r[3])).toEqual(['5', '1', '0'])
    expect(model.footer.cells[0]).toBe('6')
    expect(model.footer.cells[1]).toBe('103.50')
    expect(model.sayTotal).toBeNull()
    expect(model.terms.at(-1)).toEqual({ label: '装运', value: '2026-02-01' })
  })

  it('renders an empty snapshot with its defaults', () => {
    const model = commonSheetModel(readSnapshot(null))
    expect(model.sellerName).toBe('—')
    expect(model.buyerName).toBe('—')
    expect(model.titles.en).toBe('DOCUMENT')
    expect(model.rows).toEqual([])
    expect(model.footer.cells).toEqual(['0.00'])
    expect(model.sayTotal).toBeNull()
    expect(model.contactLine).toBe('')
  })
})

describe('customsTradeModel', () => {
  it('labels amounts with the deal currency and the Incoterm', () => {
    const model = customsTradeModel(snap('cs', { currency: 'EUR', incoterm: 'FOB', discharge_port: 'HAMBURG', destination: 'GERMANY' }), 'cs')
    expect(model.goods.footer[0].text).toBe('TOTAL FOB HAMBURG (EUR):')
    expect(model.goods.footer[2].text).toBe('EUR 2,650.00')
    expect(model.amountInWords).toEqual({ label: 'AMOUNT IN WORDS:', text: ' EUR TWO THOUSAND SIX HUNDRED FIFTY ONLY' })
    expect(model.signedAt).toBe('GERMANY')
    expect(model.goods.rows[0][1]).toEqual({ text: 'Cup', sub: 'SKU: C-1' })
  })

  it('falls back to USD and CIF with nothing for TO', () => {
    const model = customsTradeModel(snap('cs'), 'cs')
    expect(model.goods.footer[0].text).toBe('TOTAL CIF  (USD):')
    const invoice = customsTradeModel(snap('cinv'), 'cinv')
    expect(invoice.goods.columns.slice(5)).toEqual(['UNIT PRICE (USD)', 'EXTENSION (USD)'])
    expect(invoice.amountInWords?.label).toBe('SAY TOTAL:')
  })

  it('sums packages of the customs packing list', () => {
    const model = customsTradeModel(snap('cpl'), 'cpl')
    expect(model.goods.rows.map((r) => r[3].text)).toEqual(['5 CTN', '0 CTN', '0 CTN'])
    expect(model.goods.footer[2].text).toBe('5 CARTONS')
    expect(model.amountInWords).toBeNull()
  })

  it('shows no amount in words for a zero total', () => {
    expect(customsTradeModel(snap('cinv', {}, { total_amount: 0 }), 'cinv').amountInWords).toBeNull()
  })

  it('renders an empty snapshot', () => {
    const model = customsTradeModel(readSnapshot({ doc_type: 'cs' }), 'cs')
    expect(model.sellerName).toBe('—')
    expect(model.buyerName).toBe('—')
    expect(model.goods.rows).toEqual([])
    expect(model.infoGrid[6].cells[0].lines).toEqual(['N/M'])
  })
})

describe('declarationModel', () => {
  it('uses the Chinese name, the credit code and the fallbacks', () => {
    const model = declarationModel(snap('decl', { supervision_mode: '', package_count: 20 }))
    expect(model.grid[0][0]).toEqual({ label: '境内发货人 (9133)', value: '宁波某贸易有限公司', span: 3 })
    expect(model.grid[2][1].value).toBe('0110 一般贸易')
    expect(model.grid[4][1].value).toBe('20')
    expect(model.goods[0].detail).toBe('C-1')
    expect(model.goods[0].origin).toBe('中国')
    expect(model.goods[0].quantity).toBe('100PCS')
    expect(model.declarant).toBe('宁波某贸易有限公司')
  })

  it('prints the placeholder code and item totals without a deal', () => {
    const model = declarationModel(readSnapshot({ doc_type: 'decl' }))
    expect(model.grid[0][0].label).toBe('境内发货人 (91330200XXXXXXXXXX)')
    expect(model.grid[4].slice(1, 4).map((c) => c.value)).toEqual(['0', '0.00', '0.00'])
    expect(model.goods).toEqual([])
    expect(model.declarant).toBe('—')
  })

  it('keeps a blank origin as it is', () => {
    const model = declarationModel(readSnapshot({ items: [{ origin_country: ' ', spec_model: '', declare_elements: '品牌:无' }] }))
    expect(model.goods[0].origin).toBe(' ')
    expect(model.goods[0].detail).toBe('品牌:无')
  })
})
