import assert from 'node:assert/strict'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, test } from 'node:test'
import { useApp } from './support/fixture.mjs'
import { openPage } from './support/browser.mjs'
import { isA4, makeDeal, pdfFacts, sampleItems } from './documents_data.mjs'

const ctx = useApp()
const outDir = mkdtempSync(join(tmpdir(), 'zentavoro-export-'))
after(() => rmSync(outDir, { recursive: true, force: true }))

async function previewOf(types, items) {
  const deal = await makeDeal(ctx.app, { items })
  await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types })
  const page = await openPage(ctx.browser, ctx.app, `/deals/${deal.id}/preview`)
  await page.locator('.sheet').waitFor()
  return page
}

async function printToPdf(page, name) {
  await page.emulateMedia({ media: 'print' })
  const path = join(outDir, `${name}.pdf`)
  await page.pdf({ path, preferCSSPageSize: true, printBackground: true })
  await page.emulateMedia({ media: 'screen' })
  return pdfFacts(path)
}

test('printing shows only the sheet: portrait A4 for a common sheet, landscape for the declaration', async () => {
  const page = await previewOf(['ci', 'decl'], sampleItems(3))
  await page.emulateMedia({ media: 'print' })
  assert.equal(await page.locator('.preview-toolbar').isVisible(), false)
  assert.equal(await page.locator('nav.side-nav').isVisible(), false)
  assert.equal(await page.locator('.doc-list').isVisible(), false)
  assert.equal(await page.locator('.sheet').isVisible(), true)
  await page.emulateMedia({ media: 'screen' })

  // The list is newest first: the declaration is selected.
  await page.locator('.sheet.sheet-decl').waitFor()
  const decl = await printToPdf(page, 'print-decl')
  assert.equal(decl.pages, 1)
  assert.ok(isA4(decl, 'landscape'), JSON.stringify(decl))

  await page.locator('.doc-list-entry', { hasText: '商业发票' }).click()
  await page.locator('.sheet.sheet-ci').waitFor()
  const ci = await printToPdf(page, 'print-ci')
  assert.equal(ci.pages, 1)
  assert.ok(isA4(ci, 'portrait'), JSON.stringify(ci))

  // Once the sheet is gone, another page prints as it is.
  await page.locator('nav.side-nav .nav-item', { hasText: '历史单据' }).click()
  await page.locator('.history-table').waitFor()
  await page.emulateMedia({ media: 'print' })
  assert.equal(await page.locator('.history-table').isVisible(), true)
  await page.context().close()
})

test('a long deal prints on several pages with the table head on each', async () => {
  const page = await previewOf(['ci'], sampleItems(120))
  const facts = await printToPdf(page, 'print-long')
  assert.ok(facts.pages >= 3, `pages: ${facts.pages}`)
  assert.ok(isA4(facts, 'portrait'))
  const { execFileSync } = await import('node:child_process')
  const text = execFileSync('pdftotext', [join(outDir, 'print-long.pdf'), '-'], { encoding: 'utf8' })
  const heads = text.split('HS Code').length - 1
  const tablePages = Math.max(1, facts.pages - 1) // the last page may hold only the closing blocks
  assert.ok(heads >= tablePages, `${heads} table heads on ${facts.pages} pages`)
  await page.context().close()
})

test('the PDF export saves the sheet as A4 pages named after the document', async () => {
  const page = await previewOf(['pi'], sampleItems(60))
  const download = page.waitForEvent('download')
  await page.getByRole('button', { name: '导出 PDF' }).click()
  const file = await download
  assert.match(file.suggestedFilename(), /^PI-\d{4}-000001\.pdf$/)
  const path = join(outDir, file.suggestedFilename())
  await file.saveAs(path)
  await page.getByText('PDF 已导出').waitFor()
  const facts = pdfFacts(path)
  assert.ok(isA4(facts, 'portrait'), JSON.stringify(facts))
  // The on-screen sheet of 60 lines is taller than one page.
  const height = await page.locator('.sheet').evaluate((el) => el.scrollHeight / el.scrollWidth)
  assert.equal(facts.pages, Math.ceil(height / (297 / 210) - 1e-9))
  assert.match(await page.locator('.sheet-scaler').getAttribute('style'), /scale\(1\)/)
  await page.context().close()
})

test('the declaration exports to a landscape PDF', async () => {
  const page = await previewOf(['decl'], sampleItems(2))
  const download = page.waitForEvent('download')
  await page.getByTitle('缩小').click()
  await page.getByRole('button', { name: '导出 PDF' }).click()
  const file = await download
  const path = join(outDir, 'decl-export.pdf')
  await file.saveAs(path)
  const facts = pdfFacts(path)
  assert.equal(facts.pages, 1)
  assert.ok(isA4(facts, 'landscape'), JSON.stringify(facts))
  // The zoom is back once the capture is done.
  await page.getByText('PDF 已导出').waitFor()
  assert.match(await page.locator('.sheet-scaler').getAttribute('style'), /scale\(0\.9\)/)
  await page.context().close()
})

test('the DOCX download is a ZIP package named after the document number', async () => {
  const page = await previewOf(['sc'], sampleItems(2))
  const download = page.waitForEvent('download')
  await page.getByRole('button', { name: '导出 DOCX' }).click()
  const file = await download
  assert.match(file.suggestedFilename(), /^SC-\d{4}-000001\.docx$/)
  const path = join(outDir, 'contract.docx')
  await file.saveAs(path)
  assert.equal(readFileSync(path).subarray(0, 2).toString('latin1'), 'PK')
  await page.getByText('DOCX 已导出，可直接用 Word 修改').waitFor()
  await page.context().close()
})

test('a refused DOCX export shows the server message and leaves the page usable', async () => {
  const page = await previewOf(['quotation'], sampleItems(1))
  await page.route('**/api/documents/*/docx', (route) =>
    route.fulfill({ status: 404, contentType: 'application/json', body: '{"code":404,"data":null,"message":"单据不存在"}' }))
  await page.getByRole('button', { name: '导出 DOCX' }).click()
  await page.locator('.error-line', { hasText: '单据不存在' }).waitFor()
  await page.route('**/api/documents/*/docx', (route) => route.fulfill({ status: 502, body: 'bad gateway' }))
  await page.getByRole('button', { name: '导出 DOCX' }).click()
  await page.locator('.error-line', { hasText: '导出失败（HTTP 502）' }).waitFor()
  assert.equal(await page.getByRole('button', { name: '导出 DOCX' }).isEnabled(), true)
  await page.context().close()
})

test('a PDF export that fails shows its message and restores the zoom', async () => {
  const page = await previewOf(['ci'], sampleItems(2))
  await page.route('**/assets/jspdf*', (route) => route.abort())
  await page.getByTitle('缩小').click()
  await page.getByRole('button', { name: '导出 PDF' }).click()
  const message = page.locator('.error-line', { hasText: /^PDF 导出失败：.+/ })
  await message.waitFor()
  assert.match(await page.locator('.sheet-scaler').getAttribute('style'), /scale\(0\.9\)/)
  assert.equal(await page.getByRole('button', { name: '导出 PDF' }).isEnabled(), true)
  // The message stays until the next export, which works again once the library loads.
  await page.unroute('**/assets/jspdf*')
  const download = page.waitForEvent('download')
  await page.getByRole('button', { name: '导出 PDF' }).click()
  await download
  assert.equal(await message.count(), 0)
  assert.deepEqual(page.problems, [])
  await page.context().close()
})
