import assert from 'node:assert/strict'
import { test } from 'node:test'
import { useApp } from './support/fixture.mjs'
import { openPage, screenshot } from './support/browser.mjs'

const ctx = useApp()

test('the frame shows the route title, the navigation and the breadcrumb', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/')
  await page.locator('.page-title', { hasText: '工作台' }).waitFor()
  assert.equal(await page.title(), '赞塔沃罗 · Zentavoro')
  assert.equal(await page.locator('.crumb').innerText(), '赞塔沃罗 / 工作台')
  const labels = await page.locator('.nav-body .label').allInnerTexts()
  assert.deepEqual(labels, ['工作台', '业务管理', '业务单', '历史单据', '数据基础', '抬头管理', '客户管理', '产品库', '印章管理', '设置'])
  await page.locator('.nav-item', { hasText: '客户管理' }).click()
  await page.locator('.page-title', { hasText: '客户管理' }).waitFor()
  assert.equal(new URL(page.url()).pathname, '/customers')
  assert.equal(await page.title(), '赞塔沃罗 · Zentavoro')
  await screenshot(page, 'shell-frame')
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('an unknown path shows the frame with the title 工作台 and no page', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/no/such/page')
  await page.locator('.page-title', { hasText: '工作台' }).waitFor()
  assert.equal(await page.locator('.content > :not(.page-title)').count(), 0)
  await page.context().close()
})

test('collapsing and the dragged width survive a reload; the drag stops at 180 and 280', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/')
  const nav = page.locator('nav.side-nav')
  await nav.waitFor()
  const width = async () => Math.round((await nav.boundingBox()).width)
  assert.equal(await width(), 220)
  const handle = page.locator('.resize-handle')
  const box = await handle.boundingBox()
  const y = box.y + 200
  await page.mouse.move(box.x + 2, y)
  await page.mouse.down()
  await page.mouse.move(box.x + 400, y, { steps: 5 })
  await page.mouse.up()
  assert.equal(await width(), 280)
  const box2 = await handle.boundingBox()
  await page.mouse.move(box2.x + 2, y)
  await page.mouse.down()
  await page.mouse.move(box2.x - 400, y, { steps: 5 })
  await page.mouse.up()
  assert.equal(await width(), 180)
  await page.reload()
  await nav.waitFor()
  await page.waitForTimeout(300)
  assert.equal(await width(), 180)
  assert.equal(await page.evaluate(() => localStorage.getItem('corvath.ui.sidebarWidth')), '180')

  await page.locator('.collapse-btn').click()
  await page.waitForTimeout(300)
  assert.equal(await width(), 64)
  assert.equal(await page.locator('.collapse-btn').getAttribute('title'), '展开菜单')
  await page.reload()
  await page.waitForTimeout(300)
  assert.equal(await width(), 64)
  assert.equal(await page.locator('.resize-handle').count(), 0)
  await page.context().close()
})

test('corrupt values under corvath.ui. keys fall back to the defaults', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/', {
    storage: {
      'corvath.ui.sidebarCollapsed': '{not json',
      'corvath.ui.sidebarWidth': '"wide"',
      'corvath.ui.expandedGroups': '[1,2]',
    },
  })
  const nav = page.locator('nav.side-nav')
  await nav.waitFor()
  await page.waitForTimeout(300)
  assert.equal(Math.round((await nav.boundingBox()).width), 220)
  assert.equal(await page.locator('.nav-item').count(), 6) // both groups open
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('closing the group of the current page reopens it; other groups stay closed', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/companies')
  await page.locator('.page-title', { hasText: '抬头管理' }).waitFor()
  await page.locator('.group-head', { hasText: '数据基础' }).click()
  await page.waitForTimeout(100)
  assert.equal(await page.locator('.nav-item', { hasText: '产品库' }).count(), 1)
  await page.locator('.group-head', { hasText: '业务管理' }).click()
  await page.waitForTimeout(100)
  assert.equal(await page.locator('.nav-item', { hasText: '业务单' }).count(), 0)
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('corvath.ui.expandedGroups'))), ['data'])
  await page.context().close()
})

test('collapsed, pointing at a group opens its flyout and an item there navigates', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/', { storage: { 'corvath.ui.sidebarCollapsed': 'true' } })
  await page.locator('.group-head').first().waitFor()
  await page.locator('.group-head').nth(1).hover()
  const flyout = page.locator('.flyout')
  await flyout.waitFor()
  assert.equal(await flyout.locator('.flyout-title').innerText(), '数据基础')
  await flyout.locator('.flyout-item', { hasText: '产品库' }).click()
  await page.locator('.page-title', { hasText: '产品库' }).waitFor()
  assert.equal(await flyout.count(), 0)
  assert.equal(await page.locator('.group-head.active').count(), 1)
  await page.context().close()
})

test('login: 401 shows the dialog, the token is stored and the page loads', async () => {
  const app = ctx.app
  app.setPassword('s3cret')
  try {
    const page = await openPage(ctx.browser, app, '/')
    const dialog = page.locator('.login-mask')
    await dialog.waitFor()
    assert.equal(await page.locator('#login-password').getAttribute('placeholder'), '请输入访问密码')
    assert.equal(await page.locator('.dots .dot').first().getAttribute('aria-label'), '切换到第 1 张')
    await screenshot(page, 'login-dialog')
    // Behind the dialog the guarded lists failed quietly: figures 0 and the empty state.
    await page.locator('.empty-state', { hasText: '暂无待处理业务单，点击此处新建' }).waitFor({ state: 'attached' })
    const values = await page.locator('.card-value').evaluateAll((cards) => cards.map((c) => c.textContent))
    assert.deepEqual(values, ['0单', '0单', '0份', '0 / 0'])
    await page.fill('#login-password', 'wrong')
    await page.click('button.submit')
    await page.locator('.login-error').waitFor()
    assert.equal(await page.locator('.login-error').innerText(), '密码错误')
    await page.fill('#login-password', 's3cret')
    await page.click('button.submit')
    await dialog.waitFor({ state: 'detached' })
    const token = await page.evaluate(() => localStorage.getItem('corvath.token'))
    assert.match(token, /^[0-9a-f-]{36}$/)
    await page.reload()
    await page.locator('.page-title', { hasText: '工作台' }).waitFor()
    await page.waitForTimeout(200)
    assert.equal(await dialog.count(), 0)
    await page.context().close()
  } finally {
    app.setPassword('')
  }
})

test('log-out with no password set shows the dialog, and any password logs in', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/')
  await page.locator('.avatar').click()
  await page.locator('.entry', { hasText: '退出登录' }).click()
  await page.locator('.login-mask').waitFor()
  await page.fill('#login-password', 'anything')
  await page.click('button.submit')
  await page.locator('.login-mask').waitFor({ state: 'detached' })
  await page.context().close()
})
