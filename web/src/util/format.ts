// Text forms of values on the pages.

// A stored flag: true, or a number other than 0.
export function isTruthyFlag(value: unknown): boolean {
  return value === true || (typeof value === 'number' && value !== 0)
}

// A number with two decimals; a missing or non-numeric value counts as 0.
export function twoDecimals(value: unknown): string {
  const n = typeof value === 'number' && Number.isFinite(value) ? value : 0
  return n.toFixed(2)
}

// A table cell: "—" for nothing, "是"/"否" for flags, else the text.
export function cellText(value: unknown, asBool = false): string {
  if (asBool || typeof value === 'boolean') {
    if (value === true) return '是'
    if (typeof value === 'number') return value !== 0 ? '是' : '否'
    if (value === null || value === undefined || value === '') return '—'
    return '否'
  }
  if (value === null || value === undefined || value === '') return '—'
  return String(value)
}

export function orDash(value: unknown): string {
  return value === null || value === undefined || value === '' ? '—' : String(value)
}

export const STATUS_LABELS: Record<string, string> = { draft: '草稿', confirmed: '已确认', archived: '已归档' }

export function statusLabel(status: unknown): string {
  const s = typeof status === 'string' ? status : ''
  return STATUS_LABELS[s] ?? s
}

export function dealTitle(deal: { id: number; title?: unknown }): string {
  return typeof deal.title === 'string' && deal.title !== '' ? deal.title : `业务单 #${deal.id}`
}

// "2026-03" of a UTC time: the first seven characters of the stored UTC text, or of now.
export function utcMonth(now: Date): string {
  return now.toISOString().slice(0, 7)
}

export function countThisMonth(deals: { created_at?: unknown }[], now: Date): number {
  const month = utcMonth(now)
  return deals.filter((d) => typeof d.created_at === 'string' && d.created_at.slice(0, 7) === month).length
}
