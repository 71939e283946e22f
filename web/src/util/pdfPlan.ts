// How a captured sheet is cut into A4 pages for the PDF export.

export interface PdfSlice {
  /** First row of the capture on this page. */
  offset: number
  /** Rows of the capture drawn on this page (the rest of the page stays white). */
  rows: number
}

export interface PdfPlan {
  orientation: 'portrait' | 'landscape'
  /** Page size in millimetres. */
  pageWidthMm: number
  pageHeightMm: number
  /** Height in capture pixels of one page; the page canvas is this, rounded, tall. */
  sliceHeight: number
  pageCanvasHeight: number
  slices: PdfSlice[]
}

// A remainder this small is rounding left-over, not content worth a page.
const DROPPED_REMAINDER_PX = 4

export function planPdfPages(captureWidth: number, captureHeight: number, landscape: boolean): PdfPlan {
  const pageWidthMm = landscape ? 297 : 210
  const pageHeightMm = landscape ? 210 : 297
  const sliceHeight = (captureWidth * pageHeightMm) / pageWidthMm
  const slices: PdfSlice[] = []
  if (sliceHeight > 0) {
    for (let offset = 0; captureHeight - offset > DROPPED_REMAINDER_PX; offset += sliceHeight) {
      slices.push({ offset, rows: Math.min(sliceHeight, captureHeight - offset) })
    }
  }
  return {
    orientation: landscape ? 'landscape' : 'portrait',
    pageWidthMm,
    pageHeightMm,
    sliceHeight,
    pageCanvasHeight: Math.round(sliceHeight),
    slices,
  }
}

/** Saved file name of an export: the document number, or "document" when it has none. */
export function exportFileName(docNo: string, extension: 'pdf' | 'docx'): string {
  return `${docNo === '' ? 'document' : docNo}.${extension}`
}
