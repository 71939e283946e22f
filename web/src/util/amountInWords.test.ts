import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { amountInWords } from './amountInWords'

// The server's DOCX export is tested against the same table.
const tablePath = fileURLToPath(new URL('../../../tests/fixtures/amount_in_words.json', import.meta.url))
const table = JSON.parse(readFileSync(tablePath, 'utf8')) as { cases: { amount: number | string; words: string }[] }

describe('amountInWords against the shared table', () => {
  it('has cases to check', () => {
    expect(table.cases.length).toBeGreaterThan(10)
  })
  it.each(table.cases.map((c) => [c.amount, c.words] as const))('%s', (amount, words) => {
    expect(amountInWords(Number(amount))).toBe(words)
  })
})

describe('amountInWords', () => {
  it('drops the fraction instead of rounding it', () => {
    expect(amountInWords(1234.56)).toBe('ONE THOUSAND TWO HUNDRED THIRTY FOUR ONLY')
    expect(amountInWords(999999999999.99)).toBe(
      'NINE HUNDRED NINETY NINE BILLION NINE HUNDRED NINETY NINE MILLION NINE HUNDRED NINETY NINE THOUSAND NINE HUNDRED NINETY NINE ONLY',
    )
    expect(amountInWords(0.4)).toBe('ZERO ONLY')
  })
})
