import { describe, expect, it } from 'vitest'
import { commonStartValue, parseStartValue, sequenceLabel, splitSequences, startAppliedText, type SequenceInfo } from './sequenceCards'

const seq = (doc_type: string, start_value = 1): SequenceInfo => ({ doc_type, prefix: doc_type, start_value, next_value: start_value, preview: '' })

describe('sequence cards', () => {
  it('labels the nine types and shows any other by its key', () => {
    expect(sequenceLabel('CINV')).toBe('报关商业发票')
    expect(sequenceLabel('DECL')).toBe('海关报关单')
    expect(sequenceLabel('XX')).toBe('XX')
  })

  it('puts the four customs types in their own group, in list order', () => {
    const list = ['QT', 'PI', 'CI', 'SC', 'PL', 'CS', 'CINV', 'CPL', 'DECL', 'ZZ'].map((t) => seq(t))
    const { common, customs } = splitSequences(list)
    expect(common.map((s) => s.doc_type)).toEqual(['QT', 'PI', 'CI', 'SC', 'PL', 'ZZ'])
    expect(customs.map((s) => s.doc_type)).toEqual(['CS', 'CINV', 'CPL', 'DECL'])
  })

  it('starts the field at the smallest start value, or 1', () => {
    expect(commonStartValue([seq('QT', 100), seq('PI', 7), seq('CI', 30)])).toBe(7)
    expect(commonStartValue([seq('QT', 0)])).toBe(0)
    expect(commonStartValue([])).toBe(1)
  })

  it.each([
    [100, 100],
    ['0', 0],
    [' 999999 ', 999999],
    [1000000, null],
    [-1, null],
    ['1.5', null],
    ['', null],
    [null, null],
  ])('reads %j as %j', (value, n) => expect(parseStartValue(value)).toBe(n))

  it('says what was applied', () => {
    expect(startAppliedText(100)).toBe('全部单证起始序号已设为 100，下一号将按各前缀从该序号开始')
  })
})
