import assert from 'node:assert/strict'
import { test } from 'node:test'
import { openPage, recordApi, screenshot } from './support/browser.mjs'
import { useApp } from './support/fixture.mjs'
import { acceptDialogs, waitForTitle } from './support/pages.mjs'

const ctx = useApp()
const SEQUENCES = ['QT', 'PI', 'CI', 'SC', 'PL', 'CS', 'CINV', 'CPL', 'DECL']
let seed

async function seeded() {
  if (seed) return seed
  const app = ctx.app
  const other = await app.create('companies', { name: '别的公司' })
  const company = await app.create('companies', { name: '远航进出口' })
  await app.api('POST', `/companies/${company.id}/set-default`, { value: true })
  const customer = await app.create('customers', { name: 'Hamburg Trading GmbH', country: 'Germany' })
  const product = await app.create('products', {
    name: 'Hex bolt', spec_model: 'M8x40', hs_code: '7318150000', unit: 'pc', unit_price: 3, currency: 'EUR',
    gross_weight: 10, net_weight: 9, volume: 0.02, packing: 'carton',
  })
  seed = { company, other, customer, product }
  return seed
}

const apiOnly = (sent) => sent.map((r) => `${r.method} ${r.path}`)
const stepError = (page) => page.locator('.deal-edit > .error-line')

test('a new deal is entered in two steps and saved in order, then listed', async () => {
  const { company, customer, product } = await seeded()
  const page = await openPage(ctx.browser, ctx.app, null)
  const sent = recordApi(page)
  await page.goto(ctx.app.url('/deals/new'))
  await waitForTitle(page, '新建业务单')
  await page.locator('.preview').nth(8).waitFor()
  assert.equal(await page.locator('#deal-company').inputValue(), String(company.id))
  assert.deepEqual(await page.locator('.preview em').allInnerTexts(), SEQUENCES)
  const loads = apiOnly(sent)
  const seqs = loads.filter((p) => p.includes('/sequences/next/'))
  assert.deepEqual(seqs, SEQUENCES.map((t) => `GET /api/sequences/next/${t}`))
  for (const list of ['companies', 'customers', 'products'])
    assert.ok(loads.indexOf(`GET /api/${list}`) < loads.indexOf('GET /api/sequences/next/QT'), loads.join('\n'))

  // Step 1 checks in order.
  await page.click('text=下一步：产品明细 →')
  assert.equal(await stepError(page).innerText(), '请选择买方客户')
  await page.selectOption('#deal-customer', String(customer.id))
  await page.fill('#deal-title', '   ')
  await page.click('text=下一步：产品明细 →')
  assert.equal(await stepError(page).innerText(), '请填写业务单标题')
  await page.fill('#deal-title', '2026 年 12 月螺栓出口订单')
  await page.locator('.history-input input').nth(0).fill('Ningbo')
  await page.locator('.history-input input').nth(1).fill('Hamburg')
  await page.click('.customs-toggle')
  await page.fill('#customs-marks', 'N/M')
  await page.selectOption('#customs-royalty', '否')
  await screenshot(page, 'deal-editor-step1')
  await page.click('text=下一步：产品明细 →')
  assert.equal(await stepError(page).count(), 0)
  await page.locator('.step.on', { hasText: '产品明细' }).waitFor()
  assert.equal(await page.locator('.step').first().locator('.num').innerText(), '✓')

  await page.click('button.save')
  assert.equal(await stepError(page).innerText(), '至少添加一条明细')
  await page.click('.empty-state')
  await page.click('text=＋ 添加明细')
  const cards = page.locator('.item-card')
  assert.equal(await cards.count(), 2)
  assert.equal(await cards.nth(0).locator('.item-origin').inputValue(), '中国')
  await cards.nth(0).locator('.item-product').selectOption(String(product.id))
  assert.equal(await cards.nth(0).locator('.item-description').inputValue(), 'Hex bolt')
  assert.equal(await cards.nth(0).locator('.item-price').inputValue(), '3')
  await cards.nth(0).locator('.item-qty').fill('2')
  await cards.nth(1).locator('.item-description').fill('Washer')
  await cards.nth(1).locator('.item-qty').fill('2')
  await cards.nth(1).locator('.item-price').fill('1.25')
  assert.equal(await cards.nth(1).locator('.item-amount').inputValue(), '2.50')
  assert.equal(await page.locator('.summary').innerText(), '共 2 项 · 数量合计 4 · 金额合计 EUR 8.50')
  await screenshot(page, 'deal-editor-step2')

  const before = sent.length
  await page.locator('button.save').dblclick()
  await page.waitForURL(/\/deals\/\d+\/preview$/)
  const id = Number(new URL(page.url()).pathname.split('/')[2])
  const saves = sent.slice(before)
  assert.deepEqual(apiOnly(saves).slice(0, 2), ['POST /api/deals', `PUT /api/deals/${id}/items`])
  assert.deepEqual(apiOnly(saves).slice(2, 4).sort(), ['POST /api/history', 'POST /api/history'])
  assert.equal(saves.filter((r) => r.method === 'POST' && r.path === '/api/deals').length, 1)
  const deal = saves[0].body
  assert.equal(Object.keys(deal).length, 46)
  assert.deepEqual(Object.keys(deal).slice(0, 14), ['title', 'company_id', 'customer_id', 'incoterm', 'incoterm_place',
    'destination', 'currency', 'payment_terms', 'lead_time', 'shipment_date', 'validity_date', 'template_id', 'language', 'status'])
  assert.equal(deal.currency, 'EUR')
  assert.equal(deal.marks, 'N/M')
  assert.equal(deal.royalty, '否')
  assert.equal(deal.transport_mode, '水路运输')
  const items = saves[1].body.items
  assert.equal(items.length, 2)
  assert.equal(items[0].product_id, product.id)
  assert.equal('amount' in items[0], false)
  assert.equal(items[1].unit_price, 1.25)
  assert.deepEqual(saves.slice(2, 4).map((r) => r.body.field).sort(), ['destination', 'incoterm_place'])
  assert.ok(saves.slice(2, 4).some((r) => r.body.values[0] === 'Hamburg'))

  const stored = await ctx.app.api('GET', `/deals/${id}`)
  assert.equal(stored.total_amount, 8.5)
  assert.equal(stored.items.length, 2)

  await page.goto(ctx.app.url('/deals'))
  await waitForTitle(page, '业务单')
  const row = page.locator('table.grid tbody tr', { hasText: '2026 年 12 月螺栓出口订单' })
  await row.waitFor()
  const cells = await row.locator('td').allInnerTexts()
  assert.deepEqual(cells.slice(0, 7), ['2026 年 12 月螺栓出口订单', 'FOB', 'Hamburg', 'EUR', '2 项', 'EUR 8.50', '草稿'])
  assert.match(cells[7], /^\d{4}-\d{2}-\d{2}$/)
  await screenshot(page, 'deals')
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('after the deal was created, a failed items save is retried as an update', async () => {
  const { customer } = await seeded()
  const page = await openPage(ctx.browser, ctx.app, null)
  const sent = recordApi(page)
  let failures = 1
  await page.route('**/api/deals/*/items', (route) => {
    if (failures-- > 0)
      return route.fulfill({ status: 500, contentType: 'application/json', body: '{"code":500,"data":null,"message":"写入明细失败: 磁盘已满"}' })
    return route.continue()
  })
  await page.goto(ctx.app.url('/deals/new'))
  await page.locator('.preview').nth(8).waitFor()
  await page.selectOption('#deal-customer', String(customer.id))
  await page.fill('#deal-title', 'Retry deal')
  await page.click('text=下一步：产品明细 →')
  await page.click('text=＋ 添加明细')
  await page.locator('.item-description').fill('Thing')
  await page.click('button.save')
  await stepError(page).filter({ hasText: '写入明细失败: 磁盘已满' }).waitFor()
  assert.match(page.url(), /\/deals\/new$/)
  assert.equal(await page.locator('.item-description').inputValue(), 'Thing')
  await page.click('button.save')
  await page.waitForURL(/\/deals\/\d+\/preview$/)
  const id = Number(new URL(page.url()).pathname.split('/')[2])
  const writes = apiOnly(sent).filter((p) => !p.startsWith('GET'))
  assert.deepEqual(writes.filter((p) => !p.includes('/history')), [
    'POST /api/deals', `PUT /api/deals/${id}/items`, `PUT /api/deals/${id}`, `PUT /api/deals/${id}/items`,
  ])
  const named = (await ctx.app.list('deals')).filter((d) => d.title === 'Retry deal')
  assert.equal(named.length, 1)
  await page.context().close()
})

test('editing fills the stored deal; items lacking a customs member take its initial value', async () => {
  const { company, customer } = await seeded()
  const deal = await ctx.app.api('POST', '/deals', { title: 'Stored', company_id: company.id, customer_id: customer.id, currency: 'USD', marks: 'M' })
  await ctx.app.api('PUT', `/deals/${deal.id}/items`, { items: [{ description: 'A', qty: 1, unit_price: 2, photo_path: 'items/a.png' }, { description: 'B', origin_country: '' }] })
  const page = await openPage(ctx.browser, ctx.app, null)
  const sent = recordApi(page)
  await page.route(`**/api/deals/${deal.id}`, async (route) => {
    if (route.request().method() !== 'GET') return route.continue()
    const res = await route.fetch()
    const body = await res.json()
    delete body.data.items[0].origin_country
    delete body.data.transport_mode
    await route.fulfill({ response: res, json: body })
  })
  await page.goto(ctx.app.url(`/deals/${deal.id}/edit`))
  await waitForTitle(page, '编辑业务单')
  await page.locator('.preview').nth(8).waitFor()
  assert.equal(await page.locator('#deal-title').inputValue(), 'Stored')
  await page.click('.customs-toggle')
  assert.equal(await page.locator('#customs-transport_mode').inputValue(), '水路运输')
  assert.equal(await page.locator('#customs-marks').inputValue(), 'M')
  await page.click('text=下一步：产品明细 →')
  assert.equal(await page.locator('.item-origin').nth(0).inputValue(), '中国')
  assert.equal(await page.locator('.item-origin').nth(1).inputValue(), '')
  assert.equal(await page.locator('button.save').innerText(), '保存业务单')
  await page.click('button.save')
  await page.locator('.toast', { hasText: '保存成功' }).waitFor()
  await page.waitForURL(new RegExp(`/deals/${deal.id}/preview$`))
  const put = sent.find((r) => r.method === 'PUT' && r.path === `/api/deals/${deal.id}/items`)
  assert.equal(put.body.items[0].photo_path, 'items/a.png')
  assert.equal(sent.filter((r) => r.method === 'POST' && r.path === '/api/deals').length, 0)
  await page.context().close()
})

test('the new-customer dialog checks the name and selects the new customer', async () => {
  await seeded()
  const page = await openPage(ctx.browser, ctx.app, '/deals/new')
  await page.locator('.preview').nth(8).waitFor()
  await page.click('text=＋ 新增客户')
  const dialog = page.locator('.customer-dialog')
  assert.equal(await dialog.locator('.dialog-head span').innerText(), '新增买方客户')
  await dialog.locator('#nc-name').fill('  ')
  await dialog.locator('#nc-name').press('Enter')
  assert.equal(await dialog.locator('.error-line').innerText(), '请填写客户名称')
  await dialog.locator('#nc-name').fill('  Lyon SARL ')
  await dialog.locator('#nc-country').fill('France')
  // The customer is stored but the lists do not reload: a retry must not store it again.
  const sent = recordApi(page)
  let refuse = true
  await page.route('**/api/customers', (route) => {
    if (route.request().method() !== 'GET' || !refuse) return route.continue()
    refuse = false
    return route.abort()
  })
  await dialog.locator('text=保存并选中').click()
  await dialog.locator('.error-line', { hasText: '新增失败，请重试' }).waitFor()
  await dialog.locator('text=保存并选中').click()
  await page.locator('.toast', { hasText: '客户「Lyon SARL」已新增并选中' }).waitFor()
  assert.equal(sent.filter((r) => r.method === 'POST' && r.path === '/api/customers').length, 1)
  assert.deepEqual(sent.find((r) => r.method === 'POST').body, { name: 'Lyon SARL', country: 'France', contact: '', tel: '', email: '' })
  const created = (await ctx.app.list('customers')).filter((c) => c.name === 'Lyon SARL')
  assert.equal(created.length, 1)
  assert.equal(await page.locator('#deal-customer').inputValue(), String(created[0].id))
  await page.context().close()
})

test('history suggestions: one request per pause, a click fills the input, stale replies are dropped', async () => {
  await ctx.app.api('POST', '/history', { field: 'destination', values: ['Zagreb', 'Zadar'] })
  await ctx.app.api('POST', '/history', { field: 'destination', values: ['Zagreb'] })
  const page = await openPage(ctx.browser, ctx.app, '/deals/new')
  await page.locator('.preview').nth(8).waitFor()
  const sent = recordApi(page)
  const input = page.locator('.history-input input').nth(1)
  await input.pressSequentially('Za', { delay: 30 })
  await page.locator('.suggestions').waitFor()
  const lookups = sent.filter((r) => r.path.startsWith('/api/history/destination'))
  assert.equal(lookups.at(-1).path, '/api/history/destination?q=Za&limit=8')
  assert.ok(lookups.length <= 2, JSON.stringify(lookups)) // the focus and the last key
  assert.equal(await page.locator('.suggest-head').innerText(), '历史录入')
  const first = page.locator('.suggestion').first()
  assert.equal(await first.innerText(), 'Zagreb\n×2')
  await first.click()
  assert.equal(await input.inputValue(), 'Zagreb')
  assert.equal(await page.locator('.suggestions').count(), 0)

  // A slow reply to an earlier text never replaces the newer one.
  let held = true
  await page.route('**/api/history/destination?q=Zag*', async (route) => {
    if (!held) return route.continue()
    held = false
    await new Promise((r) => setTimeout(r, 700))
    await route.fulfill({ json: { code: 0, data: [{ value: 'STALE', use_count: 1 }], message: 'ok' } })
  })
  await input.fill('Zag')
  await page.waitForTimeout(250)
  await input.fill('Zagr')
  await page.locator('.suggestion', { hasText: 'Zagreb' }).waitFor()
  await page.waitForTimeout(800)
  assert.deepEqual(await page.locator('.suggestion span').allInnerTexts(), ['Zagreb'])
  await page.context().close()
})

test('the deal list filters, trims its search and deletes after asking', async () => {
  const { company, customer } = await seeded()
  await ctx.app.api('POST', '/deals', { title: '', company_id: company.id, customer_id: customer.id, status: 'archived', destination: 'Oslo' })
  const page = await openPage(ctx.browser, ctx.app, null)
  const confirms = acceptDialogs(page)
  const sent = recordApi(page)
  await page.goto(ctx.app.url('/deals'))
  await page.locator('table.grid tbody tr').first().waitFor()
  await page.selectOption('.toolbar select', 'archived')
  await page.locator('.badge.archived').first().waitFor()
  await page.fill('.toolbar .search', '  Oslo ')
  await page.waitForTimeout(450)
  assert.equal(sent.at(-1).path, '/api/deals?search=Oslo&status=archived')
  const row = page.locator('table.grid tbody tr').first()
  const title = await row.locator('td').first().innerText()
  assert.match(title, /^业务单 #\d+$/)
  await row.locator('text=删除').click()
  await page.locator('.empty-state', { hasText: '暂无业务单，点击此处新建' }).waitFor()
  assert.equal(confirms[0], `确定删除业务单「#${title.slice(5)}」吗？明细会一并删除，不可恢复。`)
  await page.context().close()
})

test('a failed load shows the server message, else the page fallback, and empties the list', async () => {
  const page = await openPage(ctx.browser, ctx.app, null)
  await page.route('**/api/deals', (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: '{"code":500,"data":null,"message":"查询失败: disk I/O error"}' }))
  await page.goto(ctx.app.url('/deals'))
  await page.locator('.error-line', { hasText: '查询失败: disk I/O error' }).waitFor()
  await page.unroute('**/api/deals')
  await page.route('**/api/deals?*', (route) => route.abort())
  await page.fill('.toolbar .search', 'x')
  await page.locator('.error-line', { hasText: '加载失败' }).waitFor()
  assert.equal(await page.locator('.footer-count').innerText(), '共 0 条业务单')
  await page.context().close()
})
