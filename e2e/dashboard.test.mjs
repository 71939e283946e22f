import assert from 'node:assert/strict'
import { test } from 'node:test'
import { openPage, recordApi, screenshot } from './support/browser.mjs'
import { useApp } from './support/fixture.mjs'
import { waitForTitle } from './support/pages.mjs'

const ctx = useApp()

const figures = async (page) =>
  page.locator('.card').evaluateAll((cards) => cards.map((c) => c.querySelector('.card-value').textContent))

test('with nothing stored every figure is 0 and the empty state leads to a new deal', async () => {
  const page = await openPage(ctx.browser, ctx.app, null)
  const sent = recordApi(page)
  await page.goto(ctx.app.url('/'))
  await page.locator('.empty-state', { hasText: '暂无待处理业务单，点击此处新建' }).waitFor()
  assert.deepEqual(await figures(page), ['0单', '0单', '0份', '0 / 0'])
  assert.deepEqual(await page.locator('.card-label').allInnerTexts(), ['本月业务单', '待制单', '已生成单据', '客户 / 产品'])
  assert.deepEqual(await page.locator('.card-hint').allInnerTexts(), ['本月新建', '草稿状态', '累计', '档案数量'])
  for (const list of ['deals', 'customers', 'products', 'documents'])
    assert.ok(sent.some((r) => r.method === 'GET' && r.path === `/api/${list}`), list)
  await page.click('.empty-state')
  await waitForTitle(page, '新建业务单')
  await page.context().close()
})

test('drafts are listed; other statuses count for the month only', async () => {
  const app = ctx.app
  const company = await app.create('companies', { name: 'C' })
  const customer = await app.create('customers', { name: 'K' })
  await app.create('products', { name: 'P' })
  const draft = await app.api('POST', '/deals', { title: '', company_id: company.id, customer_id: customer.id, currency: 'USD' })
  await app.api('PUT', `/deals/${draft.id}/items`, { items: [{ description: 'x', qty: 3, unit_price: 1.5 }] })
  await app.api('POST', '/deals', { title: 'Done', company_id: company.id, customer_id: customer.id, status: 'confirmed' })
  const named = await app.api('POST', '/deals', { title: 'Second draft', company_id: company.id, customer_id: customer.id, destination: 'Rotterdam', currency: 'EUR' })
  await app.api('POST', `/deals/${draft.id}/generate`, { types: ['quotation', 'pi'] })
  const documents = (await app.list('documents')).length
  assert.equal(documents, 2)

  const page = await openPage(ctx.browser, app, '/')
  await page.locator('.draft-row').first().waitFor()
  assert.deepEqual(await figures(page), ['3单', '2单', `${documents}份`, '1 / 1'])
  assert.equal(await page.locator('.drafts .badge').innerText(), '2')
  const rows = await page.locator('.draft-row').allInnerTexts()
  assert.deepEqual(rows.map((r) => r.replace(/\s+/g, ' ').trim()), [
    'Second draft Rotterdam · EUR 0.00 ›',
    `业务单 #${draft.id} — · USD 4.50 ›`,
  ])
  await screenshot(page, 'dashboard')
  await page.locator('.draft-row', { hasText: 'Second draft' }).click()
  await page.waitForURL(new RegExp(`/deals/${named.id}/edit$`))
  await page.context().close()
})

test('global search: debounced, stale replies dropped, keys move and open', async () => {
  const app = ctx.app
  await app.create('customers', { name: 'Searchable Alpha' })
  await app.create('customers', { name: 'Searchable Beta' })
  const page = await openPage(ctx.browser, app, '/')
  await waitForTitle(page, '工作台')
  const sent = recordApi(page)
  const box = page.locator('.global-search input')
  assert.equal(await box.getAttribute('placeholder'), '搜索业务单、客户、产品…')

  await page.keyboard.press('Control+k')
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('placeholder')), '搜索业务单、客户、产品…')
  await box.pressSequentially('Searchable', { delay: 20 })
  await page.locator('.hit').nth(1).waitFor()
  const searches = sent.filter((r) => r.path.startsWith('/api/search'))
  assert.deepEqual(searches.map((r) => r.path), ['/api/search?q=Searchable'])
  assert.deepEqual(await page.locator('.hit .type').allInnerTexts(), ['客户', '客户'])

  await box.press('ArrowUp')
  assert.equal(await page.locator('.hit.selected strong').innerText(), 'Searchable Alpha')
  await box.press('ArrowDown')
  assert.equal(await page.locator('.hit.selected strong').innerText(), 'Searchable Beta')
  await box.press('Escape')
  assert.equal(await page.locator('.results').count(), 0)

  // Enter with hits and no selection opens the first.
  await box.fill('Searchable Beta')
  await box.press('End')
  await page.locator('.hit').first().waitFor()
  await page.waitForTimeout(300)
  await box.press('Enter')
  await waitForTitle(page, '客户管理')
  assert.equal(await box.inputValue(), '')

  // A slow reply to an older text never replaces the newer one.
  let held = true
  await page.route('**/api/search?q=zzz', async (route) => {
    held = false
    await new Promise((r) => setTimeout(r, 700))
    await route.fulfill({ json: { code: 0, data: [{ id: 1, type: 'product', title: 'STALE', subtitle: '', route: '/products' }], message: 'ok' } })
  })
  await box.fill('zzz')
  await page.waitForTimeout(250)
  await box.fill('zzzq')
  await page.locator('.results .muted', { hasText: '未找到“zzzq”相关内容' }).waitFor()
  await page.waitForTimeout(800)
  assert.equal(held, false)
  assert.equal(await page.locator('.hit').count(), 0)
  await page.mouse.click(700, 600)
  assert.equal(await page.locator('.results').count(), 0)
  await page.context().close()
})

test('the company switch marks the chosen company as the default', async () => {
  const app = ctx.app
  const chosen = await app.create('companies', { name: 'Switch target' })
  const page = await openPage(ctx.browser, app, '/')
  await page.locator('.company-picker .trigger').click()
  await page.locator('.company-picker .head', { hasText: '选择默认抬头' }).waitFor()
  await page.locator('.company-picker .row', { hasText: 'Switch target' }).click()
  await page.locator('.trigger .name', { hasText: 'Switch target' }).waitFor()
  const stored = await app.api('GET', `/companies/${chosen.id}`)
  assert.equal(stored.is_default, 1)
  await page.context().close()
})
