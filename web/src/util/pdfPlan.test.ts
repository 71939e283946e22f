import { describe, expect, it } from 'vitest'
import { exportFileName, planPdfPages } from './pdfPlan'

describe('planPdfPages', () => {
  // A sheet 1588 px wide gives a portrait slice of 1588 × 297 / 210 px.
  const width = 1588
  const slice = (width * 297) / 210

  it.each([
    ['exactly one page tall', slice, 1],
    ['3 pixels taller', slice + 3, 1],
    ['4 pixels taller', slice + 4, 1],
    ['5 pixels taller', slice + 5, 2],
    ['two and a half pages', slice * 2.5, 3],
    ['4 pixels tall', 4, 0],
  ])('%s (%d px) gives %i page(s)', (_name, height, pages) => {
    expect(planPdfPages(width, height, false).slices).toHaveLength(pages)
  })

  it('cuts at whole slices and pads the last one', () => {
    const plan = planPdfPages(width, slice * 2.5, false)
    expect(plan.orientation).toBe('portrait')
    expect([plan.pageWidthMm, plan.pageHeightMm]).toEqual([210, 297])
    expect(plan.sliceHeight).toBeCloseTo(slice)
    expect(plan.pageCanvasHeight).toBe(Math.round(slice))
    expect(plan.slices.map((s) => s.offset)).toEqual([0, slice, slice * 2])
    expect(plan.slices[2].rows).toBeCloseTo(slice / 2)
  })

  it('uses a landscape page for the declaration', () => {
    const w = 2246
    const plan = planPdfPages(w, 1500, true)
    expect(plan.orientation).toBe('landscape')
    expect([plan.pageWidthMm, plan.pageHeightMm]).toEqual([297, 210])
    expect(plan.sliceHeight).toBeCloseTo((w * 210) / 297)
    expect(plan.slices).toHaveLength(1)
    expect(planPdfPages(w, 1600, true).slices).toHaveLength(2)
  })

  it('plans nothing for an empty capture', () => {
    expect(planPdfPages(0, 0, false).slices).toEqual([])
  })
})

describe('exportFileName', () => {
  it('names the file after the document number', () => {
    expect(exportFileName('PL-2026-000001', 'pdf')).toBe('PL-2026-000001.pdf')
    expect(exportFileName('', 'docx')).toBe('document.docx')
  })
})
