import assert from 'node:assert/strict'
import { test } from 'node:test'
import { useApp } from './support/fixture.mjs'
import { openPage, recordApi } from './support/browser.mjs'
import { makeDeal } from './documents_data.mjs'

const ctx = useApp()

async function rowNumbers(page) {
  return page.locator('.history-row .history-no').allInnerTexts()
}

test('the history page filters by number, deal title and type label, and opens a document by id', async () => {
  const deal = await makeDeal(ctx.app, { deal: { title: '秋季大单' } })
  await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types: ['pl', 'pl', 'cpl', 'quotation'] })
  const page = await openPage(ctx.browser, ctx.app, '/documents')
  await page.getByText('已生成的单据以快照固化，修改业务单或印章不会影响历史单据。').waitFor()
  await page.locator('.history-row').nth(3).waitFor()
  const search = page.getByPlaceholder('搜索单据号、业务单、类型…')

  await search.fill('pl-')
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 3)
  assert.deepEqual((await rowNumbers(page)).map((n) => n.replace(/\d{4}/, 'Y')), ['CPL-Y-000001', 'PL-Y-000002', 'PL-Y-000001'])
  await search.fill('装箱')
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 2)
  await search.fill('报关箱单')
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 1)
  await search.fill('秋季')
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 4)
  await search.fill('nothing like this')
  await page.getByText('暂无单据，请在业务单中生成。').waitFor()
  await search.fill('')
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 4)

  // The older of the two packing lists opens as itself, not as the newest one.
  const older = page.locator('.history-row').filter({ has: page.locator('.history-no', { hasText: /^PL-\d{4}-000001$/ }) })
  assert.equal(await older.locator('.history-badge').innerText(), '装箱单')
  await older.locator('td').nth(2).click()
  await page.waitForURL(/\/deals\/\d+\/preview\?/)
  await page.locator('.doc-list-entry.active .doc-list-no', { hasText: /^PL-\d{4}-000001$/ }).waitFor()
  assert.match(await page.locator('.sheet .doc-no').innerText(), /^PL-\d{4}-000001$/)
  await page.context().close()
})

test('selection with the head box, single and batch delete', async () => {
  const deal = await makeDeal(ctx.app, { deal: { title: '批量删除单' } })
  await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types: ['pi', 'ci', 'sc'] })
  const page = await openPage(ctx.browser, ctx.app, '/documents')
  page.on('dialog', (dialog) => dialog.accept())
  const api = recordApi(page)
  const search = page.getByPlaceholder('搜索单据号、业务单、类型…')
  await search.fill('批量删除单')
  const rows = page.locator('.history-row')
  const head = page.getByTitle('全选/取消全选当前列表')
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 3)

  await rows.first().getByTitle('选中此单据').check()
  assert.equal(await head.evaluate((box) => box.indeterminate), true)
  assert.equal(await page.locator('.history-selection').innerText().then((t) => t.startsWith('已选 1 张单据')), true)
  await head.check()
  assert.equal(await head.evaluate((box) => box.indeterminate), false)
  assert.equal(await page.getByTitle('取消选中').count(), 3)
  await page.getByRole('button', { name: '取消选择' }).click()
  assert.equal(await page.locator('.history-selection').count(), 0)

  // One row through its own button; the row click does not open it.
  const first = await rows.first().locator('.history-no').innerText()
  await rows.first().getByRole('button', { name: '删除' }).click()
  await page.locator('.notice-line', { hasText: '已删除' }).waitFor()
  // The notice can show before the list has reloaded.
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 2)
  assert.equal(new URL(page.url()).pathname, '/documents')
  assert.ok(!(await rowNumbers(page)).includes(first))

  await head.check()
  await page.getByRole('button', { name: '批量删除' }).click()
  await page.locator('.notice-line', { hasText: '已删除 2 张单据' }).waitFor()
  const batch = api.find((r) => r.method === 'DELETE' && r.path === '/api/documents')
  assert.equal(batch.body.ids.length, 2)
  await page.getByText('暂无单据，请在业务单中生成。').waitFor()
  const left = (await ctx.app.list('documents')).filter((d) => d.deal_id === deal.id)
  assert.deepEqual(left, [])
  await page.context().close()
})

test('a batch over 500 ids shows the server refusal and deletes nothing', async () => {
  const deal = await makeDeal(ctx.app, { items: [] })
  // One request makes at most 100 documents.
  for (const count of [100, 100, 100, 100, 100, 1]) {
    await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types: Array(count).fill('quotation') })
  }
  const before = (await ctx.app.list('documents')).length
  const page = await openPage(ctx.browser, ctx.app, '/documents')
  page.on('dialog', (dialog) => dialog.accept())
  await page.locator('.history-row').nth(500).waitFor()
  await page.getByTitle('全选/取消全选当前列表').check()
  assert.ok(Number(await page.locator('.history-selection b').innerText()) >= 501)
  await page.getByRole('button', { name: '批量删除' }).click()
  await page.locator('.error-line', { hasText: '一次最多删除 500 张单据' }).waitFor()
  assert.equal((await ctx.app.list('documents')).length, before)
  assert.ok(await page.getByRole('button', { name: '批量删除' }).isEnabled())
  await page.context().close()
})
