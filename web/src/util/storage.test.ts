import { describe, expect, it } from 'vitest'
import { isBoolean, isStringList, parseStored } from './storage'
import { isSidebarWidth, SIDEBAR_DEFAULT } from './sidebar'

describe('parseStored', () => {
  it.each([
    [null, false],
    ['true', true],
    ['false', false],
    ['{not json', false],
    ['"true"', false],
    ['1', false],
  ])('collapsed flag %s reads as %s', (text, expected) => {
    expect(parseStored(text, false, isBoolean)).toBe(expected)
  })

  it.each([
    [null, SIDEBAR_DEFAULT],
    ['240', 240],
    ['"240"', SIDEBAR_DEFAULT],
    ['NaN', SIDEBAR_DEFAULT],
    ['5000', SIDEBAR_DEFAULT],
    ['179', SIDEBAR_DEFAULT],
    ['280', 280],
  ])('sidebar width %s reads as %s', (text, expected) => {
    expect(parseStored(text, SIDEBAR_DEFAULT, isSidebarWidth)).toBe(expected)
  })

  it('takes a list of group ids and refuses anything else', () => {
    const fallback = ['business', 'data']
    expect(parseStored('["data"]', fallback, isStringList)).toEqual(['data'])
    expect(parseStored('[]', fallback, isStringList)).toEqual([])
    expect(parseStored('[1]', fallback, isStringList)).toBe(fallback)
    expect(parseStored('{"a":1}', fallback, isStringList)).toBe(fallback)
    expect(parseStored('', fallback, isStringList)).toBe(fallback)
  })
})
