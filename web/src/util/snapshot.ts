// Reading a stored document snapshot. Every member falls back to its default when it is
// missing, null or of the wrong type, so a damaged snapshot still renders as a sheet.

import { toNumber } from './numberFormat'

export type Fields = Record<string, unknown>

export interface SnapshotSeal {
  id: unknown
  url: string
  slot: string
  print_w_mm: number
  print_h_mm: number
  offset_x_mm: number
  offset_y_mm: number
  opacity: number
}

export interface Snapshot {
  deal: Fields
  company: Fields
  customer: Fields
  items: Fields[]
  seals: SnapshotSeal[]
  doc_no: string
  doc_type: string
  issue_date: string
  total_amount: number
}

export function isObject(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function objectOr(value: unknown): Fields {
  return isObject(value) ? value : {}
}

function listOf(value: unknown): Fields[] {
  return Array.isArray(value) ? value.map(objectOr) : []
}

/** A field as printed text: texts as they are, numbers and booleans written out, anything else empty. */
export function fieldText(fields: Fields, key: string): string {
  const value = fields[key]
  if (typeof value === 'string') return value
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : ''
  if (typeof value === 'boolean') return String(value)
  return ''
}

/** The field's text, or the fallback when that text is empty (no trimming). */
export function textOr(fields: Fields, key: string, fallback: string): string {
  const text = fieldText(fields, key)
  return text === '' ? fallback : text
}

/** The first non-empty text among the keys, else the fallback. */
export function firstText(fields: Fields, keys: readonly string[], fallback = ''): string {
  for (const key of keys) {
    const text = fieldText(fields, key)
    if (text !== '') return text
  }
  return fallback
}

function numberOr(value: unknown, fallback: number): number {
  if (value === undefined || value === null || value === '') return fallback
  const n = typeof value === 'number' ? value : Number(value)
  return Number.isFinite(n) ? n : fallback
}

function readSeal(raw: Fields): SnapshotSeal {
  return {
    id: raw.id,
    url: typeof raw.url === 'string' ? raw.url : '',
    slot: typeof raw.slot === 'string' ? raw.slot : '',
    print_w_mm: numberOr(raw.print_w_mm, 40),
    print_h_mm: numberOr(raw.print_h_mm, 40),
    offset_x_mm: numberOr(raw.offset_x_mm, 0),
    offset_y_mm: numberOr(raw.offset_y_mm, 0),
    opacity: numberOr(raw.opacity, 1),
  }
}

function textMember(value: unknown): string {
  if (typeof value === 'string') return value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return ''
}

/** Any value as a snapshot with every member present. */
export function readSnapshot(raw: unknown): Snapshot {
  const source = objectOr(raw)
  return {
    deal: objectOr(source.deal),
    company: objectOr(source.company),
    customer: objectOr(source.customer),
    items: listOf(source.items),
    seals: listOf(source.seals).map(readSeal),
    doc_no: textMember(source.doc_no),
    doc_type: textMember(source.doc_type),
    issue_date: textMember(source.issue_date),
    total_amount: toNumber(source.total_amount),
  }
}

/** The sheet of a stored document: its parsed snapshot, or the reply itself when it has none. */
export function sheetOfDocument(document: unknown): unknown {
  if (isObject(document) && document.snapshot !== undefined && document.snapshot !== null) return document.snapshot
  return document ?? {}
}

/** Seals of one slot in snapshot order; an empty slot counts as "bottom_right". */
export function sealsInSlot(seals: readonly SnapshotSeal[], slot: string): SnapshotSeal[] {
  return seals.filter((seal) => (seal.slot === '' ? 'bottom_right' : seal.slot) === slot)
}

/** Inline size, opacity and shift of a placed seal image. */
export function sealStyle(seal: SnapshotSeal): Record<string, string> {
  return {
    width: `${seal.print_w_mm}mm`,
    height: `${seal.print_h_mm}mm`,
    opacity: String(seal.opacity),
    transform: `translate(${seal.offset_x_mm}mm, ${seal.offset_y_mm}mm)`,
  }
}
