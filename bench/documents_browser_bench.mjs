// Browser benchmark of the document preview: the sheet of a 200-item invoice from selection to
// the DOM, and the in-browser PDF export of it against html2canvas capturing the same sheet
// alone in the same run. Run against a built executable (ZENTAVORO_EXE).
import { mkdtempSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { repoRoot, startApp } from '../e2e/support/app.mjs'
import { launchBrowser, openPage } from '../e2e/support/browser.mjs'
import { makeDeal, sampleItems, pdfFacts } from '../e2e/documents_data.mjs'

const ROUNDS = Number(process.env.BENCH_ROUNDS || 7)
const ITEMS = 200
const RENDER_AIM_MS = 200
const EXPORT_AIM_RATIO = 2

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

// Click a list entry and wait, inside the page, until its sheet holds every item row.
async function timeSelection(page, label, sheetClass, rows) {
  return page.evaluate(
    ({ label, sheetClass, rows }) =>
      new Promise((resolve) => {
        const entry = [...document.querySelectorAll('.doc-list-entry')].find((e) => e.textContent.includes(label))
        const start = performance.now()
        entry.click()
        const check = () => {
          const sheet = document.querySelector(`.sheet.${sheetClass}`)
          if (sheet && sheet.querySelectorAll('.doc-items tbody tr').length >= rows) resolve(performance.now() - start)
          else requestAnimationFrame(check)
        }
        check()
      }),
    { label, sheetClass, rows },
  )
}

async function main() {
  const app = await startApp()
  const browser = await launchBrowser()
  const out = mkdtempSync(join(tmpdir(), 'zentavoro-bench-'))
  try {
    const deal = await makeDeal(app, { items: sampleItems(ITEMS) })
    await app.api('POST', `/deals/${deal.id}/generate`, { types: ['ci', 'quotation'] })
    const page = await openPage(browser, app, `/deals/${deal.id}/preview?type=quotation`)
    await page.locator('.sheet.sheet-quotation').waitFor()

    const render = []
    for (let i = 0; i < ROUNDS; i += 1) {
      render.push(await timeSelection(page, '商业发票', 'sheet-ci', ITEMS))
      await timeSelection(page, '报价单', 'sheet-quotation', ITEMS)
    }
    await timeSelection(page, '商业发票', 'sheet-ci', ITEMS)

    // The capture library on its own, loaded from the web project's modules.
    const requireWeb = createRequire(join(repoRoot, 'web', 'package.json'))
    await page.addScriptTag({ path: requireWeb.resolve('html2canvas/dist/html2canvas.min.js') })

    const exports = []
    const captures = []
    let pages = 0
    for (let i = 0; i < ROUNDS; i += 1) {
      const download = page.waitForEvent('download')
      // Timed inside the page: from the click to the export's own success notice.
      exports.push(
        await page.evaluate(
          () =>
            new Promise((resolve) => {
              const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '导出 PDF')
              const done = () => [...document.querySelectorAll('.notice-line')].some((n) => n.textContent.includes('PDF 已导出'))
              const start = performance.now()
              const observer = new MutationObserver(() => {
                if (!done()) return
                observer.disconnect()
                resolve(performance.now() - start)
              })
              observer.observe(document.body, { childList: true, subtree: true, characterData: true })
              button.click()
            }),
        ),
      )
      const file = await download
      const path = join(out, `export-${i}.pdf`)
      await file.saveAs(path)
      pages = pdfFacts(path).pages
      // Let the notice go so that the next round waits for its own.
      await page.waitForFunction(() => ![...document.querySelectorAll('.notice-line')].some((n) => n.textContent.includes('PDF 已导出')))

      captures.push(
        await page.evaluate(async () => {
          const scaler = document.querySelector('.sheet-scaler')
          const sheet = scaler.querySelector('.sheet')
          const saved = scaler.style.transform
          scaler.style.transform = 'none'
          const start = performance.now()
          await window.html2canvas(sheet, {
            scale: 2, backgroundColor: '#ffffff', useCORS: true, logging: false, scrollX: 0, scrollY: 0,
            windowWidth: sheet.scrollWidth, windowHeight: sheet.scrollHeight,
          })
          const ms = performance.now() - start
          scaler.style.transform = saved
          return ms
        }),
      )
    }

    const renderMs = median(render)
    const exportMs = median(exports)
    const captureMs = median(captures)
    const ratio = exportMs / captureMs
    console.log(`documents: ${ITEMS}-item invoice sheet, selection to DOM: ${renderMs.toFixed(1)} ms (median of ${ROUNDS}; aim < ${RENDER_AIM_MS} ms, ratio to aim ${(renderMs / RENDER_AIM_MS).toFixed(2)})`)
    console.log(`documents: PDF export of it: ${pages} pages in ${exportMs.toFixed(0)} ms; html2canvas capture alone: ${captureMs.toFixed(0)} ms`)
    console.log(`documents: PDF export / capture alone = ${ratio.toFixed(2)} (aim <= ${EXPORT_AIM_RATIO})`)
  } finally {
    await browser.close()
    await app.stop()
    rmSync(out, { recursive: true, force: true })
  }
}

await main()
