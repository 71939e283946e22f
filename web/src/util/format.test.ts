import { describe, expect, it } from 'vitest'
import { cellText, countThisMonth, dealTitle, isTruthyFlag, orDash, statusLabel, twoDecimals, utcMonth } from './format'
import { LatestOnly } from './latest'

describe('formats', () => {
  it.each([
    [null, false, '—'],
    ['', false, '—'],
    [undefined, false, '—'],
    ['Acme', false, 'Acme'],
    [0, false, '0'],
    [12.5, false, '12.5'],
    [true, false, '是'],
    [false, false, '否'],
    [1, true, '是'],
    [0, true, '否'],
    [2, true, '是'],
    ['<b>x</b>', false, '<b>x</b>'],
  ])('cell %o (bool column %s) reads %s', (value, asBool, expected) => {
    expect(cellText(value, asBool)).toBe(expected)
  })

  it('formats money with two decimals, 0 when missing', () => {
    expect(twoDecimals(8.5)).toBe('8.50')
    expect(twoDecimals(undefined)).toBe('0.00')
    expect(twoDecimals(null)).toBe('0.00')
    expect(twoDecimals(1234.567)).toBe('1234.57')
  })

  it('names statuses and untitled deals', () => {
    expect(statusLabel('draft')).toBe('草稿')
    expect(statusLabel('confirmed')).toBe('已确认')
    expect(statusLabel('archived')).toBe('已归档')
    expect(statusLabel('on-hold')).toBe('on-hold')
    expect(dealTitle({ id: 7, title: '' })).toBe('业务单 #7')
    expect(dealTitle({ id: 7, title: 'T' })).toBe('T')
    expect(orDash('')).toBe('—')
    expect(isTruthyFlag(1)).toBe(true)
    expect(isTruthyFlag('1')).toBe(false)
  })

  it('counts deals of the UTC month, whatever the local clock says', () => {
    // 23:30 on 31 March in UTC+8 is 15:30 UTC, still March.
    const now = new Date('2026-03-31T15:30:00Z')
    expect(utcMonth(now)).toBe('2026-03')
    const deals = [
      { created_at: '2026-03-31T15:29:00.000Z' },
      { created_at: '2026-03-01T00:00:00.000Z' },
      { created_at: '2026-02-28T23:59:59.999Z' },
      { created_at: null },
      {},
    ]
    expect(countThisMonth(deals, now)).toBe(2)
  })

  it('lets only the latest request count', () => {
    const order = new LatestOnly()
    const first = order.begin()
    const second = order.begin()
    expect(order.isLatest(first)).toBe(false)
    expect(order.isLatest(second)).toBe(true)
  })
})
