// The two number formats printed on the sheets.

/** A snapshot value read as a number: finite numbers and numeric texts; anything else is 0. */
export function toNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value)
    return Number.isFinite(n) ? n : 0
  }
  return 0
}

const MONEY = new Intl.NumberFormat('en-US', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
  useGrouping: true,
})

/** Two decimals, "," between thousands: 1234.5 → "1,234.50". */
export function formatMoney(value: unknown): string {
  // Negative zero and tiny negatives would otherwise print as "-0.00".
  const text = MONEY.format(toNumber(value))
  return text === '-0.00' ? '0.00' : text
}

/** Whole numbers without decimals, others with two; no grouping: 3 → "3", 2.5 → "2.50". */
export function formatQty(value: unknown): string {
  const n = toNumber(value)
  if (Number.isInteger(n)) return Object.is(n, -0) ? '0' : n.toFixed(0)
  const text = n.toFixed(2)
  return text === '-0.00' ? '0.00' : text
}
