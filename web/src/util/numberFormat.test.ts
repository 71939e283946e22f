import { describe, expect, it } from 'vitest'
import { formatMoney, formatQty, toNumber } from './numberFormat'

describe('formatMoney', () => {
  it.each([
    [1234.5, '1,234.50'],
    [0, '0.00'],
    [null, '0.00'],
    [undefined, '0.00'],
    ['12.5', '12.50'],
    ['twelve', '0.00'],
    [1234567.891, '1,234,567.89'],
    [-1234.5, '-1,234.50'],
    [-0.001, '0.00'],
    [Number.NaN, '0.00'],
    [Number.POSITIVE_INFINITY, '0.00'],
    [{}, '0.00'],
  ])('%j prints as %s', (value, text) => {
    expect(formatMoney(value)).toBe(text)
  })
})

describe('formatQty', () => {
  it.each([
    [3, '3'],
    [2.5, '2.50'],
    [1234567, '1234567'],
    [0.125, '0.13'],
    [null, '0'],
    ['7', '7'],
    ['x', '0'],
    [-0, '0'],
  ])('%j prints as %s', (value, text) => {
    expect(formatQty(value)).toBe(text)
  })
})

describe('toNumber', () => {
  it('reads numeric text and refuses the rest', () => {
    expect(toNumber(' 5 ')).toBe(5)
    expect(toNumber('')).toBe(0)
    expect(toNumber('纸箱')).toBe(0)
    expect(toNumber(true)).toBe(0)
  })
})
