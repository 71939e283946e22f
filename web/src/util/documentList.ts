// Pure rules of the preview and history pages' document lists.

import { historyTypeLabel } from './labels'

export interface DocumentRow {
  id: number
  type: string
  doc_no: string
  issue_date: string
  deal_id: number
  deal_title: string | null
  created_at: string
}

/**
 * The document to select on entry: the one named by id when listed, else the newest of the
 * wanted type, else the newest of all. The list comes newest first.
 */
export function pickDocument(list: readonly DocumentRow[], wanted: { id?: number; type?: string }): DocumentRow | undefined {
  if (wanted.id !== undefined) {
    const byId = list.find((row) => row.id === wanted.id)
    if (byId) return byId
  }
  if (wanted.type) {
    const byType = list.find((row) => row.type === wanted.type)
    if (byType) return byType
  }
  return list[0]
}

function lowerText(value: unknown): string {
  return value === null || value === undefined ? '' : String(value).toLowerCase()
}

/** Rows whose number, deal title or type label contains the trimmed, lower-cased search. */
export function filterDocuments<T extends DocumentRow>(rows: readonly T[], search: string): T[] {
  const needle = search.trim().toLowerCase()
  if (needle === '') return [...rows]
  return rows.filter((row) =>
    [row.doc_no, row.deal_title, historyTypeLabel(String(row.type ?? ''))].some((field) => lowerText(field).includes(needle)),
  )
}

export type SelectionState = 'none' | 'some' | 'all'

export function selectionState(listedIds: readonly number[], selected: readonly number[]): SelectionState {
  const chosen = listedIds.filter((id) => selected.includes(id)).length
  if (listedIds.length === 0 || chosen === 0) return 'none'
  return chosen === listedIds.length ? 'all' : 'some'
}

/** The head check box: selects every listed row, or clears them all when all are selected. */
export function toggleAll(listedIds: readonly number[], selected: readonly number[]): number[] {
  if (selectionState(listedIds, selected) === 'all') return selected.filter((id) => !listedIds.includes(id))
  return [...selected, ...listedIds.filter((id) => !selected.includes(id))]
}

export function toggleOne(selected: readonly number[], id: number): number[] {
  return selected.includes(id) ? selected.filter((x) => x !== id) : [...selected, id]
}

/** The selection after a reload keeps only ids still listed. */
export function keepListed(selected: readonly number[], listedIds: readonly number[]): number[] {
  return selected.filter((id) => listedIds.includes(id))
}

/** "2026-01-02T03:04:05.678Z" → "2026-01-02 03:04"; empty → "—". */
export function createdAtText(createdAt: unknown): string {
  if (typeof createdAt !== 'string' || createdAt === '') return '—'
  return createdAt.slice(0, 16).replace('T', ' ')
}

/** Message of a refused DOCX download: the JSON body's message when it has one. */
export function docxFailureMessage(status: number, body: string): string {
  try {
    const parsed: unknown = JSON.parse(body)
    if (typeof parsed === 'object' && parsed !== null) {
      const message = (parsed as Record<string, unknown>).message
      if (typeof message === 'string' && message !== '') return message
    }
  } catch {
    // Not JSON: the status line is all there is to say.
  }
  return `导出失败（HTTP ${status}）`
}
