// The numbering section: labels, the two groups of cards and the common start value.
export interface SequenceInfo {
  doc_type: string
  prefix: string
  start_value: number
  next_value: number
  preview: string
}

export const SEQUENCE_LABELS: Record<string, string> = {
  QT: '报价单',
  PI: '形式发票',
  CI: '商业发票',
  SC: '销售合同',
  PL: '装箱单',
  CS: '报关销售合同',
  CINV: '报关商业发票',
  CPL: '报关装箱单',
  DECL: '海关报关单',
}

const CUSTOMS_TYPES = new Set(['CS', 'CINV', 'CPL', 'DECL'])
export const MIN_START = 0
export const MAX_START = 999999
export const START_RANGE_MESSAGE = '起始序号必须在 0 ~ 999999 之间'

export function sequenceLabel(type: string): string {
  return SEQUENCE_LABELS[type] ?? type
}

export function splitSequences(list: SequenceInfo[]): { common: SequenceInfo[]; customs: SequenceInfo[] } {
  return {
    common: list.filter((s) => !CUSTOMS_TYPES.has(s.doc_type)),
    customs: list.filter((s) => CUSTOMS_TYPES.has(s.doc_type)),
  }
}

// The smallest start value of the list, or 1 for an empty list.
export function commonStartValue(list: SequenceInfo[]): number {
  const values = list.map((s) => s.start_value).filter((v) => typeof v === 'number' && Number.isFinite(v))
  return values.length ? Math.min(...values) : 1
}

// The field's value as the whole number to send, or null when it is no whole number in range.
export function parseStartValue(value: unknown): number | null {
  const text = typeof value === 'number' ? String(value) : typeof value === 'string' ? value.trim() : ''
  if (!/^\d+$/.test(text)) return null
  const n = Number(text)
  return n >= MIN_START && n <= MAX_START ? n : null
}

export function startAppliedText(value: number): string {
  return `全部单证起始序号已设为 ${value}，下一号将按各前缀从该序号开始`
}

export function sequenceList(value: unknown): SequenceInfo[] {
  return Array.isArray(value) ? (value.filter((s) => s && typeof s === 'object' && typeof s.doc_type === 'string') as SequenceInfo[]) : []
}
