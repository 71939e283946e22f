import { describe, expect, it } from 'vitest'
import { fieldText, firstText, readSnapshot, sealStyle, sealsInSlot, sheetOfDocument, textOr } from './snapshot'
import { commonPackages, itemTotals } from './itemTotals'

describe('readSnapshot', () => {
  it.each([null, undefined, 'not json', 42, [], {}])('gives every default for %j', (raw) => {
    expect(readSnapshot(raw)).toEqual({
      deal: {}, company: {}, customer: {}, items: [], seals: [],
      doc_no: '', doc_type: '', issue_date: '', total_amount: 0,
    })
  })

  it('replaces members of the wrong type by their defaults', () => {
    const snap = readSnapshot({
      deal: 'x', company: [1], customer: null, items: [{ qty: 1 }, 'bad', null], seals: { id: 1 },
      doc_no: 7, doc_type: { a: 1 }, issue_date: null, total_amount: '12.5',
    })
    expect(snap.deal).toEqual({})
    expect(snap.company).toEqual({})
    expect(snap.items).toEqual([{ qty: 1 }, {}, {}])
    expect(snap.seals).toEqual([])
    expect(snap.doc_no).toBe('7')
    expect(snap.doc_type).toBe('')
    expect(snap.total_amount).toBe(12.5)
  })

  it('fills a seal with its placement defaults', () => {
    const [seal] = readSnapshot({ seals: [{ id: 3, url: '/uploads/seals/final/3.png', slot: null }] }).seals
    expect(seal).toEqual({
      id: 3, url: '/uploads/seals/final/3.png', slot: '',
      print_w_mm: 40, print_h_mm: 40, offset_x_mm: 0, offset_y_mm: 0, opacity: 1,
    })
    expect(sealStyle({ ...seal, offset_x_mm: -2, opacity: 0.8 })).toEqual({
      width: '40mm', height: '40mm', opacity: '0.8', transform: 'translate(-2mm, 0mm)',
    })
  })
})

describe('seal slots', () => {
  const seals = readSnapshot({
    seals: [{ id: 1, slot: '' }, { id: 2, slot: 'bottom_left' }, { id: 3, slot: 'bottom_right' }, { id: 4, slot: 'top' }],
  }).seals
  it('counts an empty slot as bottom_right and keeps snapshot order', () => {
    expect(sealsInSlot(seals, 'bottom_right').map((s) => s.id)).toEqual([1, 3])
    expect(sealsInSlot(seals, 'bottom_left').map((s) => s.id)).toEqual([2])
  })
})

describe('field reading', () => {
  const deal = { a: '', b: 'X', n: 20, z: 0, nul: null, obj: {} }
  it('prints absent fields as nothing and numbers as text', () => {
    expect(fieldText(deal, 'missing')).toBe('')
    expect(fieldText(deal, 'nul')).toBe('')
    expect(fieldText(deal, 'obj')).toBe('')
    expect(fieldText(deal, 'n')).toBe('20')
    expect(fieldText(deal, 'z')).toBe('0')
  })
  it('falls back only on empty text, without trimming', () => {
    expect(textOr(deal, 'a', 'D')).toBe('D')
    expect(textOr({ a: ' ' }, 'a', 'D')).toBe(' ')
    expect(textOr(deal, 'b', 'D')).toBe('X')
    expect(firstText({ name: '', name_en: 'ACME' }, ['name', 'name_en'], '—')).toBe('ACME')
    expect(firstText({}, ['name', 'name_en'], '—')).toBe('—')
  })
})

describe('sheetOfDocument', () => {
  it('takes the parsed snapshot, or the reply when it has none', () => {
    expect(sheetOfDocument({ id: 1, snapshot: { doc_no: 'QT-1' } })).toEqual({ doc_no: 'QT-1' })
    const reply = { id: 1, doc_no: 'QT-1', snapshot_json: 'garbage' }
    expect(sheetOfDocument(reply)).toBe(reply)
  })
})

describe('item totals', () => {
  const items = [
    { qty: 2, packing: '5', net_weight: 1.5, gross_weight: 2, volume: 0.1 },
    { qty: '3', packing: '', net_weight: null, gross_weight: 'x' },
    { qty: 1, packing: '纸箱' },
  ]
  it('reads packing as a package count', () => {
    expect(items.map(commonPackages)).toEqual([5, 1, 0])
    expect(commonPackages({})).toBe(1)
    expect(itemTotals(items)).toEqual({ qty: 6, packages: 5, netWeight: 1.5, grossWeight: 2, volume: 0.1 })
    expect(itemTotals([])).toEqual({ qty: 0, packages: 0, netWeight: 0, grossWeight: 0, volume: 0 })
  })
})
