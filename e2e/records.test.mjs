import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { test } from 'node:test'
import { repoRoot } from './support/app.mjs'
import { openPage, recordApi, screenshot } from './support/browser.mjs'
import { useApp } from './support/fixture.mjs'
import {
  acceptDialogs, fillRecordForm, pngSize, saveRecord, toastCount, waitForTitle, waitForToast, watchToasts,
} from './support/pages.mjs'

const ctx = useApp()

test('companies: create, edit, switch the default and delete', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/companies')
  const confirms = acceptDialogs(page)
  await waitForTitle(page, '抬头管理')
  await page.locator('.empty-state', { hasText: '暂无数据，点击此处新增' }).waitFor()
  assert.equal(await page.locator('.toolbar .search').getAttribute('placeholder'), '搜索公司名称、英文名称、地址、信用代码、邮箱…')

  await page.click('text=＋ 新增')
  assert.equal(await page.locator('.record-dialog .dialog-head span').innerText(), '新增')
  await saveRecord(page)
  assert.equal(await page.locator('.record-dialog .error-line').innerText(), '请填写「公司名称（中文）」')
  await fillRecordForm(page, { name: '远航进出口', name_en: 'Far Sail Co., Ltd.', credit_code: '91330200MA2AAAAA1X', email: 'a@b.cn' })
  await saveRecord(page)
  await page.locator('.toast', { hasText: '新增成功' }).waitFor()
  await page.locator('table.grid tbody tr', { hasText: '远航进出口' }).waitFor()
  assert.equal(await page.locator('.footer-count').innerText(), '共 1 条记录')
  const cells = await page.locator('table.grid tbody tr').first().locator('td').allInnerTexts()
  assert.deepEqual(cells.slice(1, 7), ['远航进出口', 'Far Sail Co., Ltd.', '—', '91330200MA2AAAAA1X', '—', 'a@b.cn'])

  await page.click('text=编辑')
  assert.equal(await page.locator('.record-dialog .dialog-head span').innerText(), '编辑')
  await fillRecordForm(page, { tel: '0574-1234' })
  await saveRecord(page)
  await page.locator('.toast', { hasText: '保存成功' }).waitFor()
  await page.locator('td', { hasText: '0574-1234' }).waitFor()

  const toggle = page.locator('button.switch').first()
  assert.equal(await toggle.locator('xpath=..').getAttribute('title'), '点击设为默认')
  await toggle.click()
  await page.locator('.toast', { hasText: '已设为默认' }).waitFor()
  assert.equal(await page.locator('.trigger .name').innerText(), '默认抬头') // the picker keeps its own list
  await page.locator('button.switch.on').waitFor()
  await page.locator('button.switch').first().click()
  await page.locator('.toast', { hasText: '已取消默认' }).waitFor()
  assert.equal(await page.locator('button.switch.on').count(), 0)
  await screenshot(page, 'companies')

  await page.click('text=删除')
  await page.locator('.toast', { hasText: '已删除' }).waitFor()
  assert.deepEqual(confirms, ['确定删除「远航进出口」吗？此操作不可恢复。'])
  await page.locator('.empty-state').waitFor()
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('customers: search sends the text as typed, a <script> name shows as text', async () => {
  const app = ctx.app
  const page = await openPage(ctx.browser, app, '/customers')
  acceptDialogs(page)
  const sent = recordApi(page)
  await waitForTitle(page, '客户管理')
  await page.click('text=＋ 新增')
  const name = '<script>window.__pwned = 1</script><b>Acme</b>'
  await fillRecordForm(page, { name, country: 'Germany', note: 'line 1\nline 2' })
  await saveRecord(page)
  await page.locator('.toast', { hasText: '新增成功' }).waitFor()
  await page.locator('td', { hasText: '<script>' }).waitFor()
  assert.equal(await page.locator('table.grid tbody td b').count(), 0)
  assert.equal(await page.evaluate(() => window.__pwned), undefined)
  assert.equal(await page.locator('table.grid tbody tr td').first().innerText(), name)

  await page.fill('.toolbar .search', ' Acme ')
  await page.waitForTimeout(450)
  assert.ok(sent.some((r) => r.method === 'GET' && r.path === '/api/customers?search=%20Acme%20'), JSON.stringify(sent))
  assert.equal(sent.filter((r) => r.path.startsWith('/api/customers?')).length, 1)
  assert.equal(sent[0].path, '/api/customers') // the first load has no query string

  await page.click('text=删除')
  await page.locator('.empty-state').waitFor()
  await screenshot(page, 'customers')
  await page.context().close()
})

test('products: numbers are sent as numbers; failures keep the form as typed', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/products')
  acceptDialogs(page)
  const sent = recordApi(page)
  await waitForTitle(page, '产品库')
  await page.click('text=＋ 新增')
  await fillRecordForm(page, { name: 'Hex bolt', spec_model: 'M8x40', unit_price: '1.25', currency: 'USD' })

  // A non-JSON answer, then no answer at all: the message shows and the typed values stay.
  await page.route('**/api/products', (route) =>
    route.request().method() === 'POST' ? route.fulfill({ status: 502, body: '<html>bad gateway</html>' }) : route.continue())
  await saveRecord(page)
  await page.locator('.record-dialog .error-line', { hasText: '服务返回异常 (HTTP 502)' }).waitFor()
  await page.unroute('**/api/products')
  await page.route('**/api/products', (route) => (route.request().method() === 'POST' ? route.abort() : route.continue()))
  await saveRecord(page)
  await page.locator('.record-dialog .error-line', { hasText: '保存失败' }).waitFor()
  assert.equal(await page.locator('.record-dialog [data-field="name"] input').inputValue(), 'Hex bolt')
  await page.unroute('**/api/products')

  await saveRecord(page)
  await page.locator('.toast', { hasText: '新增成功' }).waitFor()
  const post = sent.filter((r) => r.method === 'POST' && r.path === '/api/products').at(-1)
  assert.equal(post.body.unit_price, 1.25)
  assert.equal(post.body.gross_weight, 0)
  assert.equal(post.body.name, 'Hex bolt')
  await page.locator('td', { hasText: 'M8x40' }).waitFor()
  await screenshot(page, 'products')
  await page.context().close()
})

test('products: a CSV and an xlsx file are imported through the dialog', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/products')
  await waitForTitle(page, '产品库')
  await watchToasts(page)
  const before = (await ctx.app.list('products')).length
  await page.locator('.footer-count', { hasText: `共 ${before} 条记录` }).waitFor()
  const csv = '品名,规格,HS,单位,单价,币种\nNut,M8,7318,pc,0.1,USD\n,no name,,,,\nWasher,M8,7318,pc,0.05,USD\n'
  const chooser = page.locator('input[type=file][accept=".xlsx,.xls,.csv"]')
  const importButton = page.locator('.toolbar .btn', { hasText: '批量导入' })
  let since = await toastCount(page)
  await chooser.setInputFiles({ name: 'products.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) })
  await waitForToast(page, '成功导入 2 条，跳过 1 条', since)
  await page.locator('.footer-count', { hasText: `共 ${before + 2} 条记录` }).waitFor()
  await page.locator('td', { hasText: 'Washer' }).waitFor()
  await importButton.waitFor()
  assert.equal(await chooser.inputValue(), '')

  const xlsx = readFileSync(join(repoRoot, 'tests', 'fixtures', 'import', 'cells.xlsx'))
  since = await toastCount(page)
  const [reply] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/api/products/import')),
    chooser.setInputFiles({ name: 'cells.xlsx', mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', buffer: xlsx }),
  ])
  const { imported, skipped } = (await reply.json()).data
  assert.ok(imported > 0)
  await waitForToast(page, `成功导入 ${imported} 条` + (skipped ? `，跳过 ${skipped} 条` : ''), since)
  // The list is reloaded before the next file is chosen, so its load cannot clear the next error.
  await page.locator('.footer-count', { hasText: `共 ${before + 2 + imported} 条记录` }).waitFor()
  await importButton.waitFor()
  assert.equal((await ctx.app.list('products')).length, before + 2 + imported)

  await chooser.setInputFiles({ name: 'bad.csv', mimeType: 'text/csv', buffer: Buffer.alloc(0) })
  await page.locator('.error-line').waitFor()
  await page.context().close()
})

test('a company logo is cropped on the stage and uploaded as PNG', async () => {
  const app = ctx.app
  const company = await app.create('companies', { name: '图标公司' })
  const page = await openPage(ctx.browser, app, '/companies')
  await waitForTitle(page, '抬头管理')
  await page.locator('.logo-cell').first().waitFor()
  assert.equal(await page.locator('.logo-cell').first().getAttribute('title'), '点击上传 LOGO（打开手动裁剪）')
  const picture = readFileSync(join(repoRoot, 'web', 'public', 'brand', 'login-slide-1.jpg'))
  const chooser = page.locator('input[type=file][accept^="image/png"]')

  // Local checks come before any request.
  await page.locator('.logo-cell').first().click()
  await chooser.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') })
  await page.locator('.error-line', { hasText: '请选择图片文件' }).waitFor()
  await page.locator('.logo-cell').first().click()
  await chooser.setInputFiles({ name: 'big.png', mimeType: 'image/png', buffer: Buffer.alloc(10 * 1024 * 1024 + 1) })
  await page.locator('.error-line', { hasText: '图片不能超过 10MB' }).waitFor()

  await page.locator('.logo-cell').first().click()
  await chooser.setInputFiles({ name: 'photo.jpg', mimeType: 'image/jpeg', buffer: picture })
  const dialog = page.locator('.crop-dialog')
  await dialog.waitFor()
  assert.equal(await dialog.locator('.dialog-head span').innerText(), '裁剪 LOGO')
  await dialog.locator('text=原图：760 × 1013 px').waitFor()
  // 760 x 1013 fits 360 high: scale 360/1013; the 12 % inset gives 76 % of each side.
  assert.equal(await dialog.locator('.crop-output').innerText(), '578 × 770 px')
  await dialog.locator('text=全选图片').click()
  assert.equal(await dialog.locator('.crop-output').innerText(), '760 × 1013 px')

  // A new selection dragged from outside the reset one: 100 x 130 stage pixels.
  await dialog.locator('text=重置选区').click()
  const image = await dialog.locator('.crop-image').boundingBox()
  await page.mouse.move(image.x + 10, image.y + 10)
  await page.mouse.down()
  await page.mouse.move(image.x + 110, image.y + 140, { steps: 4 })
  await page.mouse.up()
  const expected = await dialog.locator('.crop-output').innerText()
  const [w, h] = expected.match(/\d+/g).map(Number)
  const scale = 360 / 1013
  assert.ok(Math.abs(w - 100 / scale) <= 3 && Math.abs(h - 130 / scale) <= 3, expected)
  await screenshot(page, 'logo-crop')

  // A refused upload shows the server's message in the dialog, which stays open.
  let refuse = true
  await page.route('**/api/companies/*/logo', (route) => {
    if (!refuse) return route.continue()
    refuse = false
    return route.fulfill({ status: 400, contentType: 'application/json', body: '{"code":400,"data":null,"message":"不支持的图片格式"}' })
  })
  await dialog.locator('text=使用此裁剪').click()
  await dialog.locator('.error-line', { hasText: '不支持的图片格式' }).waitFor()
  assert.equal(await dialog.locator('.crop-output').innerText(), expected)

  await dialog.locator('text=使用此裁剪').click()
  await page.locator('.toast', { hasText: 'LOGO 已按选区裁剪保存' }).waitFor()
  const src = await page.locator('.logo-cell img').first().getAttribute('src')
  assert.match(src, new RegExp(`^/uploads/logos/${company.id}-[0-9a-f-]{36}\\.png$`))
  const stored = Buffer.from(await (await fetch(app.url(src))).arrayBuffer())
  const { width, height } = pngSize(stored)
  assert.equal(`${width} × ${height} px`, expected)
  await page.context().close()
})
