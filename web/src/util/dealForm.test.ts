import { describe, expect, it } from 'vitest'
import {
  applyProduct, CUSTOMS_MEMBERS, dealBody, dealListPath, dealTotal, fillFromDetail, historyPath, itemAmount,
  itemsBody, newDealForm, type DealItem, newItem, quantityTotal, stepOneProblem,
} from './dealForm'

describe('deal form', () => {
  it('starts with the terms and customs defaults', () => {
    const form = newDealForm()
    expect([form.incoterm, form.currency, form.payment_terms, form.language, form.status]).toEqual(['FOB', 'USD', 'T/T', 'zh-CN', 'draft'])
    expect([form.transport_mode, form.supervision_mode, form.duty_nature, form.deal_mode]).toEqual(['水路运输', '0110', '一般征税', 'CIF'])
    expect(form.customs_no).toBe('')
    expect(CUSTOMS_MEMBERS).toHaveLength(32)
  })

  it('sends 46 members in order, customs nulls as empty text', () => {
    const form = newDealForm()
    form.marks = null
    const body = dealBody(form)
    const keys = Object.keys(body)
    expect(keys).toHaveLength(46)
    expect(keys.slice(0, 3)).toEqual(['title', 'company_id', 'customer_id'])
    expect(keys[13]).toBe('status')
    expect(keys[14]).toBe('customs_pre_entry_no')
    expect(keys[45]).toBe('declarant')
    expect(body.marks).toBe('')
    expect('items' in body).toBe(false)
  })

  it('fills a stored deal: customs fall back, items keep what they have', () => {
    const form = newDealForm()
    fillFromDetail(form, {
      title: 'T', company_id: 2, customer_id: 3, transport_mode: null, marks: 'N/M',
      items: [{ id: 9, qty: 2, unit_price: 1, photo_path: 'p.png' }, { id: 10, origin_country: '' }],
    })
    expect([form.title, form.company_id, form.transport_mode, form.marks]).toEqual(['T', 2, '水路运输', 'N/M'])
    expect(form.items[0]!.origin_country).toBe('中国')
    expect(form.items[1]!.origin_country).toBe('')
    expect(itemsBody(form.items).items[0]).toMatchObject({ photo_path: 'p.png', qty: 2 })
  })

  it('sends the item members and the photo, never the amount', () => {
    const sent = itemsBody([newItem()]).items[0]!
    expect(Object.keys(sent)).toEqual([
      'product_id', 'description', 'spec_model', 'hs_code', 'unit', 'qty', 'unit_price', 'gross_weight', 'net_weight',
      'volume', 'packing', 'origin_country', 'dest_country', 'source_region', 'duty_exemption', 'declare_elements', 'photo_path',
    ])
  })

  it.each([
    [{ company_id: 0, customer_id: 0, title: '' }, '请选择卖方抬头'],
    [{ company_id: 1, customer_id: 0, title: '' }, '请选择买方客户'],
    [{ company_id: 1, customer_id: 2, title: '   ' }, '请填写业务单标题'],
    [{ company_id: 1, customer_id: 2, title: 'x' }, null],
  ])('step 1 check of %o gives %s', (form, expected) => {
    expect(stepOneProblem(form)).toBe(expected)
  })

  it('computes amounts and totals', () => {
    expect(itemAmount({ qty: 2, unit_price: 1.25 }).toFixed(2)).toBe('2.50')
    expect(itemAmount({ qty: 3, unit_price: 0.1 })).toBe(0.3)
    expect(itemAmount({ qty: 1, unit_price: 1.23456 })).toBe(1.2346)
    expect(dealTotal([{ qty: 1, unit_price: 0.005 }, { qty: 1, unit_price: 0.005 }])).toBe(0.01)
    expect(quantityTotal([{ qty: 2 }, { qty: '' }, { qty: '3.5' }])).toBe(5.5)
  })

  it('takes a product into an item, its price only when the item has none', () => {
    const products = [{ id: 5, name: 'Bolt', spec_model: 'M8', hs_code: '7318', unit: 'pc', unit_price: 3, gross_weight: 1, net_weight: 0.9, volume: 0.01, packing: 'box', currency: 'EUR' }]
    const form = newDealForm()
    const priced: DealItem = { ...newItem(), unit_price: 12 }
    applyProduct(form, priced, 5, products)
    expect([priced.description, priced.unit_price, form.currency]).toEqual(['Bolt', 12, 'EUR'])
    const fresh = newItem()
    applyProduct(form, fresh, 5, products)
    expect(fresh.unit_price).toBe(3)
    const manual: DealItem = { ...newItem(), description: 'mine' }
    applyProduct(form, manual, 0, products)
    expect([manual.product_id, manual.description]).toEqual([0, 'mine'])
  })

  it('builds the list and suggestion paths', () => {
    expect(dealListPath('  ', '')).toBe('/deals')
    expect(dealListPath(' a&b ', 'draft')).toBe('/deals?search=a%26b&status=draft')
    expect(dealListPath('', 'archived')).toBe('/deals?status=archived')
    expect(historyPath('destination', ' Ham burg ')).toBe('/history/destination?q=Ham%20burg&limit=8')
    expect(historyPath('incoterm_place', '')).toBe('/history/incoterm_place?q=&limit=8')
  })
})
