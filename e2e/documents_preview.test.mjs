import assert from 'node:assert/strict'
import { test } from 'node:test'
import { useApp } from './support/fixture.mjs'
import { openPage, screenshot } from './support/browser.mjs'
import { makeDeal } from './documents_data.mjs'

const ctx = useApp()

async function selectEntry(page, type) {
  await page.locator('.doc-list-entry', { hasText: type.label }).click()
  await page.locator(`.sheet.sheet-${type.key}`).waitFor()
  return page.locator('.sheet')
}

test('the five common documents of a German deal render with German labels', async () => {
  const deal = await makeDeal(ctx.app, { deal: { language: 'de', validity_date: '2026-03-31' } })
  const page = await openPage(ctx.browser, ctx.app, `/deals/${deal.id}/preview`)
  await page.getByText('尚未生成单据').waitFor()
  await page.locator('.preview-placeholder', { hasText: '暂无单据预览' }).waitFor()
  await page.getByRole('button', { name: '生成五证' }).click()
  await page.getByText('已生成 5 张单据').waitFor()
  assert.equal(await page.locator('.doc-list-head').innerText(), '单据（5）')

  const common = [
    { key: 'quotation', label: '报价单', title: 'QUOTATION', prefix: 'QT' },
    { key: 'pi', label: '形式发票', title: 'PROFORMA INVOICE', prefix: 'PI' },
    { key: 'ci', label: '商业发票', title: 'COMMERCIAL INVOICE', prefix: 'CI' },
    { key: 'sc', label: '销售合同', title: 'SALES CONTRACT', prefix: 'SC' },
    { key: 'pl', label: '装箱单', title: 'PACKING LIST', prefix: 'PL' },
  ]
  const year = new Date().getUTCFullYear()
  for (const type of common) {
    const sheet = await selectEntry(page, type)
    assert.equal(await sheet.locator('.doc-title-en').innerText(), type.title)
    assert.equal(await sheet.locator('.doc-no').innerText(), `${type.prefix}-${year}-000001`)
    assert.equal(await sheet.locator('.doc-party-seller .doc-party-label').innerText(), 'VERKÄUFER')
    assert.equal(await sheet.locator('.doc-party-seller .doc-party-name').innerText(), 'NINGBO ACME TRADING CO., LTD.')
    assert.equal(await sheet.locator('.doc-party-buyer .doc-party-name').innerText(), 'Hansa Handel GmbH')
    assert.equal(await sheet.locator('.doc-validity').innerText(), '2026-03-31')
    const headers = await sheet.locator('.doc-items thead th').allInnerTexts()
    assert.equal(headers[1], 'BESCHREIBUNG')
    const firstRow = await sheet.locator('.doc-items tbody tr').first().locator('td').allInnerTexts()
    if (type.key === 'pl') {
      assert.deepEqual(headers, ['NR.', 'BESCHREIBUNG', 'SPEZIFIKATION', 'Pkgs', 'MENGE', 'N.W.(kg)', 'G.W.(kg)', 'Vol.(m³)'])
      assert.deepEqual(firstRow, ['1', 'Ceramic cup 1', 'C-1', '1', '100', '10', '12', '0.25'])
      assert.deepEqual(await sheet.locator('.doc-items-total td').allInnerTexts(), ['TOTAL', '3', '201', '20', '24', '0.50'])
      assert.equal(await sheet.locator('.doc-say-total').count(), 0)
    } else {
      assert.deepEqual(firstRow, ['1', 'Ceramic cup 1', 'C-1', '69120010', 'PCS', '100', '1.25', '125.00'])
      assert.deepEqual(await sheet.locator('.doc-items-total td').allInnerTexts(), ['GESAMT (USD)', '251.25'])
      assert.equal(await sheet.locator('.doc-say-total').innerText(), 'GESAMTBETRAG: USD 251.25 NUR.')
    }
    assert.equal(await sheet.locator('.doc-clause').count(), type.key === 'sc' ? 10 : 0)
  }
  await screenshot(page, 'documents-common-sheet')
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('the customs set renders its four sheets with currency, Incoterm and amount in words', async () => {
  const deal = await makeDeal(ctx.app, {
    deal: { language: 'zh-CN', currency: 'EUR', incoterm: 'CIF', discharge_port: 'HAMBURG', exit_port: 'NINGBO', marks: 'ACME' },
  })
  const page = await openPage(ctx.browser, ctx.app, `/deals/${deal.id}/preview`)
  await page.getByText('尚未生成单据').waitFor()
  await page.getByRole('button', { name: '生成报关单据（4张）' }).click()
  // The first generated document, the customs sales contract, is selected.
  const cs = page.locator('.sheet.customs-sheet.sheet-cs')
  await cs.waitFor()
  assert.equal(await page.locator('.doc-list-entry.active .doc-list-type').innerText(), '报关合同 (EN)')
  assert.equal(await cs.locator('.cx-title').innerText(), 'SALES CONTRACT')
  assert.match(await cs.locator('.cx-number-line').innerText(), /Contract No\.: CS-\d{4}-000001/)
  assert.equal(await cs.locator('.cx-total td').first().innerText(), 'TOTAL CIF HAMBURG (EUR):')
  assert.equal(await cs.locator('.cx-words').innerText(), 'AMOUNT IN WORDS: EUR TWO HUNDRED FIFTY ONE ONLY')
  assert.match(await cs.locator('.cx-parties').innerText(), /SELLER: NINGBO ACME TRADING CO\., LTD\./)

  const cinv = await selectEntry(page, { key: 'cinv', label: '报关发票 (EN)' })
  assert.deepEqual((await cinv.locator('.cx-goods thead th').allInnerTexts()).slice(5), ['UNIT PRICE (EUR)', 'EXTENSION (EUR)'])
  assert.equal(await cinv.locator('.cx-words').innerText(), 'SAY TOTAL: EUR TWO HUNDRED FIFTY ONE ONLY')
  const info = await cinv.locator('.cx-info').innerText()
  assert.match(info, /Marks & Nos\.\s+ACME/)
  assert.match(info, /Seller\s+NINGBO ACME TRADING CO\., LTD\./)
  assert.match(info, /Consignee\s+Hansa Handel GmbH/)
  assert.match(await cinv.locator('.cx-number-line').innerText(), /Invoice No\.: CINV-\d{4}-000001/)
  assert.equal(await cinv.locator('.cx-total td').last().innerText(), 'EUR 251.25')
  assert.equal(await cinv.locator('.cx-origin').innerText(), 'We hereby certify that the goods are of CHINESE ORIGIN.')

  const cpl = await selectEntry(page, { key: 'cpl', label: '报关箱单 (EN)' })
  assert.deepEqual(await cpl.locator('.cx-total td').allInnerTexts(), ['TOTAL:', '201', '3 CARTONS', '20.00', '24.00'])
  assert.equal(await cpl.locator('.cx-words').count(), 0)
  assert.match(await cpl.locator('.cx-number-line').innerText(), /Invoice No\.: CPL-\d{4}-000001/)
  assert.match(await cpl.locator('.cx-pl-totals').innerText(), /Total Packages: 3 CARTONS/)

  const decl = await selectEntry(page, { key: 'decl', label: '海关报关单' })
  assert.equal(await decl.locator('.decl-title').innerText(), '中华人民共和国海关出口货物报关单')
  const grid = await decl.locator('.decl-grid').innerText()
  assert.match(grid, /境内发货人 \(91330200MA2AAAAA1X\)\s+宁波某贸易有限公司/)
  assert.match(grid, /境外收货人\s+Hansa Handel GmbH/)
  assert.match(grid, /指运港\s+HAMBURG/)
  assert.match(grid, /合同协议号\s+DECL-\d{4}-000001/)
  const firstGoods = await decl.locator('.decl-goods tbody tr').first().locator('td').allInnerTexts()
  assert.deepEqual(firstGoods.map((t) => t.replace(/\n+/g, '|')), [
    '1', '69120010', 'Ceramic cup 1|C-1', '100PCS|10千克', '1.25|125.00|EUR', '中国', '美国', '—', '照章征税',
  ])
  await screenshot(page, 'documents-declaration-sheet')
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('a deal without items and a damaged snapshot still render with their defaults', async () => {
  const deal = await makeDeal(ctx.app, { items: [] })
  const made = await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types: ['quotation', 'decl', 'pi'] })
  const quotationId = made[0].id
  const piId = made[2].id
  const page = await openPage(ctx.browser, ctx.app, `/deals/${deal.id}/preview?type=quotation`)
  const sheet = page.locator('.sheet.sheet-quotation')
  await sheet.waitFor()
  assert.equal(await sheet.locator('.doc-items-empty').innerText(), '无明细')
  assert.equal(await sheet.locator('.doc-say-total').count(), 0)
  await page.locator('.doc-list-entry', { hasText: '海关报关单' }).click()
  await page.locator('.decl-empty', { hasText: '无商品明细' }).waitFor()

  // A snapshot edited into something that is not JSON: the sheet falls back to the row itself.
  const { execFileSync } = await import('node:child_process')
  execFileSync('sqlite3', [ctx.app.dbPath, `UPDATE documents SET snapshot_json = 'not json' WHERE id = ${quotationId}`])
  await page.goto(ctx.app.url(`/deals/${deal.id}/preview?doc=${quotationId}`))
  const fallback = page.locator('.sheet.sheet-')
  await fallback.waitFor()
  assert.equal(await fallback.locator('.doc-title-en').innerText(), 'DOCUMENT')
  assert.equal(await fallback.locator('.doc-party-seller .doc-party-name').innerText(), '—')

  // Members of the wrong type and a seal whose file is gone: defaults and an empty slot.
  const odd = JSON.stringify({ doc_type: 'pi', deal: 'x', items: 'none', total_amount: 'abc',
    seals: [{ url: '/uploads/seals/final/424242.png', slot: 'bottom_left' }, null] })
  execFileSync('sqlite3', [ctx.app.dbPath, `UPDATE documents SET snapshot_json = '${odd}' WHERE id = ${piId}`])
  await page.goto(ctx.app.url(`/deals/${deal.id}/preview?doc=${piId}`))
  const pi = page.locator('.sheet.sheet-pi')
  await pi.waitFor()
  assert.equal(await pi.locator('.doc-items-empty').innerText(), '无明细')
  assert.deepEqual(await pi.locator('.doc-items-total td').allInnerTexts(), ['合计 ()', '0.00'])
  await page.waitForFunction(() => document.querySelectorAll('.seal-slot img').length === 0)
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('zoom steps stop at 50 % and 150 %', async () => {
  const deal = await makeDeal(ctx.app)
  await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types: ['pi'] })
  const page = await openPage(ctx.browser, ctx.app, `/deals/${deal.id}/preview`)
  await page.locator('.sheet').waitFor()
  const value = page.locator('.preview-zoom-value')
  for (let i = 0; i < 6; i += 1) await page.getByTitle('缩小').click()
  assert.equal(await value.innerText(), '50%')
  assert.match(await page.locator('.sheet-scaler').getAttribute('style'), /scale\(0\.5\)/)
  for (let i = 0; i < 12; i += 1) await page.getByTitle('放大').click()
  assert.equal(await value.innerText(), '150%')
  await page.context().close()
})
