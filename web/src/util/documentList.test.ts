import { describe, expect, it } from 'vitest'
import {
  createdAtText, docxFailureMessage, filterDocuments, keepListed, pickDocument, selectionState, toggleAll, toggleOne,
  type DocumentRow,
} from './documentList'

function row(id: number, type: string, doc_no: string, deal_title: string | null = null): DocumentRow {
  return { id, type, doc_no, deal_title, issue_date: '2026-01-02', deal_id: 7, created_at: '2026-01-02T03:04:05.678Z' }
}

// Newest first, as the server lists them.
const rows = [row(5, 'pl', 'PL-2026-000002', '春季订单'), row(4, 'quotation', 'QT-2026-000001'), row(3, 'pl', 'PL-2026-000001'), row(2, 'memo', 'M-1', null)]

describe('pickDocument', () => {
  it('prefers the id, then the newest of the type, then the newest', () => {
    expect(pickDocument(rows, { id: 3, type: 'pl' })?.id).toBe(3)
    expect(pickDocument(rows, { type: 'pl' })?.id).toBe(5)
    expect(pickDocument(rows, { type: 'sc' })?.id).toBe(5)
    expect(pickDocument(rows, { id: 99 })?.id).toBe(5)
    expect(pickDocument([], { type: 'pl' })).toBeUndefined()
  })
})

describe('filterDocuments', () => {
  it.each([
    ['', [5, 4, 3, 2]],
    ['  ', [5, 4, 3, 2]],
    ['pl-', [5, 3]],
    ['装箱', [5, 3]],
    ['春季', [5]],
    ['MEMO', [2]],
    ['qt-2026', [4]],
    ['nothing', []],
  ])('%j keeps %j', (search, ids) => {
    expect(filterDocuments(rows, search).map((r) => r.id)).toEqual(ids)
  })
})

describe('selection', () => {
  const listed = [5, 4, 3]
  it('is none, some or all of the listed rows', () => {
    expect(selectionState(listed, [])).toBe('none')
    expect(selectionState(listed, [4])).toBe('some')
    expect(selectionState(listed, [3, 4, 5])).toBe('all')
    expect(selectionState([], [1])).toBe('none')
  })
  it('toggles all listed rows and single rows', () => {
    expect(toggleAll(listed, [4])).toEqual([4, 5, 3])
    expect(toggleAll(listed, [5, 4, 3])).toEqual([])
    expect(toggleOne([5], 5)).toEqual([])
    expect(toggleOne([5], 4)).toEqual([5, 4])
  })
  it('drops ids no longer listed', () => {
    expect(keepListed([5, 9, 3], listed)).toEqual([5, 3])
  })
})

describe('texts', () => {
  it('shortens the creation time', () => {
    expect(createdAtText('2026-01-02T03:04:05.678Z')).toBe('2026-01-02 03:04')
    expect(createdAtText('')).toBe('—')
    expect(createdAtText(null)).toBe('—')
  })
  it('explains a refused DOCX download', () => {
    expect(docxFailureMessage(404, '{"code":404,"data":null,"message":"单据不存在"}')).toBe('单据不存在')
    expect(docxFailureMessage(500, '{"message":""}')).toBe('导出失败（HTTP 500）')
    expect(docxFailureMessage(502, '<html>')).toBe('导出失败（HTTP 502）')
  })
})
