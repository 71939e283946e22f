// English amount in words of the customs set. The same rule and the same case table as the
// server's DOCX export: the whole part of the absolute amount is spelt, the fraction dropped.

const ONES = ['', 'ONE', 'TWO', 'THREE', 'FOUR', 'FIVE', 'SIX', 'SEVEN', 'EIGHT', 'NINE']
const TEENS = ['TEN', 'ELEVEN', 'TWELVE', 'THIRTEEN', 'FOURTEEN', 'FIFTEEN', 'SIXTEEN', 'SEVENTEEN',
  'EIGHTEEN', 'NINETEEN']
const TENS = ['', '', 'TWENTY', 'THIRTY', 'FORTY', 'FIFTY', 'SIXTY', 'SEVENTY', 'EIGHTY', 'NINETY']

const GROUPS: readonly [bigint, string][] = [
  [1_000_000_000n, 'BILLION'],
  [1_000_000n, 'MILLION'],
  [1_000n, 'THOUSAND'],
  [1n, ''],
]

const U64_MAX = (1n << 64n) - 1n

/** Whole part of |amount| as an unsigned 64-bit value: NaN is 0, anything past the range the maximum. */
function wholePart(amount: number): bigint {
  const magnitude = Math.abs(amount)
  if (Number.isNaN(magnitude)) return 0n
  if (magnitude >= 2 ** 64) return U64_MAX
  return BigInt(Math.trunc(magnitude))
}

function groupWords(words: string[], value: number): void {
  let g = value
  if (g >= 100) {
    words.push(ONES[Math.trunc(g / 100)], 'HUNDRED')
    g %= 100
  }
  if (g >= 20) {
    words.push(TENS[Math.trunc(g / 10)])
    if (g % 10 !== 0) words.push(ONES[g % 10])
  } else if (g >= 10) {
    words.push(TEENS[g - 10])
  } else if (g >= 1) {
    words.push(ONES[g])
  }
}

function numberWords(words: string[], value: bigint): void {
  let n = value
  for (const [divisor, name] of GROUPS) {
    if (divisor > n) continue
    const g = n / divisor
    // Only the billions can reach 1000; they are spelt as a number of their own.
    if (g >= 1000n) numberWords(words, g)
    else groupWords(words, Number(g))
    if (name !== '') words.push(name)
    n %= divisor
  }
}

export function amountInWords(amount: number): string {
  const n = wholePart(amount)
  if (n === 0n) return 'ZERO ONLY'
  const words: string[] = []
  numberWords(words, n)
  words.push('ONLY')
  return words.join(' ')
}
