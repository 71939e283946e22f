// The in-browser PDF export: the sheet captured at 100 % and cut into A4 page images.

import { planPdfPages } from '../../util/pdfPlan'

export async function sheetToPdf(sheet: HTMLElement, landscape: boolean, fileName: string): Promise<void> {
  // Both libraries are large and only needed here.
  const [{ default: html2canvas }, { jsPDF }] = await Promise.all([import('html2canvas'), import('jspdf')])
  const capture = await html2canvas(sheet, {
    scale: 2,
    backgroundColor: '#ffffff',
    useCORS: true,
    logging: false,
    scrollX: 0,
    scrollY: 0,
    windowWidth: sheet.scrollWidth,
    windowHeight: sheet.scrollHeight,
  })
  const plan = planPdfPages(capture.width, capture.height, landscape)
  const pdf = new jsPDF({ orientation: plan.orientation, unit: 'mm', format: 'a4' })
  const page = document.createElement('canvas')
  page.width = capture.width
  page.height = plan.pageCanvasHeight
  const context = page.getContext('2d')
  if (!context) throw new Error('当前浏览器不支持 Canvas')
  for (const [index, slice] of plan.slices.entries()) {
    context.fillStyle = '#ffffff'
    context.fillRect(0, 0, page.width, page.height)
    context.drawImage(capture, 0, slice.offset, capture.width, slice.rows, 0, 0, capture.width, slice.rows)
    if (index > 0) pdf.addPage()
    pdf.addImage(await jpegBytes(page), 'JPEG', 0, 0, plan.pageWidthMm, plan.pageHeightMm)
  }
  pdf.save(fileName)
}

// The page as JPEG bytes; handing jsPDF bytes spares it decoding a data URL.
function jpegBytes(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => {
        if (!blob) reject(new Error('生成图片失败'))
        else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject)
      },
      'image/jpeg',
      0.95,
    )
  })
}
