// Settings page against the real program: colour templates, numbering, the foot and the about
// panel.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { test } from 'node:test'
import { useApp } from './support/fixture.mjs'
import { screenshot } from './support/browser.mjs'
import { openSettingsPage, waitForTitle } from './support/pages.mjs'
import { makeDeal } from './documents_data.mjs'

const ctx = useApp()

const openSettings = (path, options) => openSettingsPage(ctx.browser, ctx.app, path, options)

function rootColours(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.documentElement)
    return {
      bg: style.getPropertyValue('--doc-header-bg').trim(),
      text: style.getPropertyValue('--doc-header-text').trim(),
      stored: localStorage.getItem('corvath.template'),
    }
  })
}

// A table head coloured the way the document sheets colour theirs.
function sheetHeadColours(page) {
  return page.evaluate(() => {
    const th = document.createElement('th')
    th.style.background = 'var(--doc-header-bg, #f2f2f2)'
    th.style.color = 'var(--doc-header-text, #111)'
    document.body.appendChild(th)
    const style = getComputedStyle(th)
    const answer = { bg: style.backgroundColor, text: style.color }
    th.remove()
    return answer
  })
}

test('the panel shows every section, the foot shows the port and data folder', async () => {
  const page = await openSettings()
  await page.locator('.settings-heading', { hasText: '系统设置' }).waitFor()
  const headings = await page.locator('.settings-section h3').allInnerTexts()
  assert.deepEqual(headings, ['单证配色模板', '单证编号', '局域网与访问', '在线更新', '数据备份与恢复'])
  await page.locator('.foot-port', { hasText: String(ctx.app.port) }).waitFor()
  assert.equal(await page.locator('.foot-dir').innerText(), ctx.app.dataDir)
  await page.locator('.version-line', { hasText: '当前版本 v0.1.41。' }).waitFor()
  assert.equal(await page.locator('.about-panel').count(), 0)
  await screenshot(page, 'settings-panel')
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('without a stored choice template 1 is applied; an unknown or damaged id gives the first', async () => {
  const templates = await ctx.app.list('templates')
  const first = templates[0]
  for (const storage of [undefined, { 'corvath.template': '99' }, { 'corvath.template': 'abc' }]) {
    const page = await openSettings('/settings', { storage })
    await page.locator('.template-card.chosen').waitFor()
    assert.equal(await page.locator('.template-card').count(), templates.length)
    assert.equal(await page.locator('.template-card.chosen').getAttribute('data-template-id'), String(first.id))
    assert.match(await page.locator('.template-card.chosen').innerText(), /✓/)
    assert.deepEqual(await rootColours(page), { bg: first.config.header_bg, text: first.config.header_text, stored: String(first.id) })
    await page.context().close()
  }
})

// The computed colour of a CSS colour text, as the browser writes it.
function cssColour(page, colour) {
  return page.evaluate((c) => {
    const el = document.createElement('div')
    el.style.background = c
    document.body.appendChild(el)
    const rgb = getComputedStyle(el).backgroundColor
    el.remove()
    return rgb
  }, colour)
}

test('a chosen template colours the table heads of a rendered sheet, and is applied at the next start', async () => {
  const templates = await ctx.app.list('templates')
  const third = templates.find((t) => t.id === 3)
  const deal = await makeDeal(ctx.app)
  await ctx.app.api('POST', `/deals/${deal.id}/generate`, { types: ['quotation'] })

  const page = await openSettings()
  await page.locator('.template-card[data-template-id="3"]').click()
  await page.locator('.template-card.chosen[data-template-id="3"]').waitFor()
  assert.deepEqual(await rootColours(page), { bg: third.config.header_bg, text: third.config.header_text, stored: '3' })

  // On to the sheet without a reload: the colours the settings page set reach its table heads.
  await page.evaluate((id) => window.history.pushState({}, '', `/deals/${id}/preview`), deal.id)
  await page.evaluate(() => window.dispatchEvent(new PopStateEvent('popstate')))
  const head = page.locator('.sheet .doc-items thead th').first()
  await head.waitFor()
  assert.equal(await head.evaluate((th) => getComputedStyle(th).backgroundColor), await cssColour(page, third.config.header_bg))
  assert.equal(await head.evaluate((th) => getComputedStyle(th).color), await cssColour(page, third.config.header_text))

  // A fresh load straight onto the sheet: the stored choice is applied at start.
  await page.reload()
  await head.waitFor()
  await page.waitForFunction(() => getComputedStyle(document.documentElement).getPropertyValue('--doc-header-bg').trim() !== '')
  assert.equal(await head.evaluate((th) => getComputedStyle(th).backgroundColor), await cssColour(page, third.config.header_bg))
  await page.context().close()
})

test('a template without head colours falls back to its primary colour and white text', async () => {
  execFileSync('sqlite3', [ctx.app.dbPath,
    `INSERT INTO templates (id, name, primary_color, config_json) VALUES (50, '测试配色', '#123456', '{"header_bg":"","header_text":""}'),
     (51, '无配置', '#654321', 'x')`])
  const page = await openSettings()
  for (const [id, bg] of [['50', '#123456'], ['51', '#654321']]) {
    await page.locator(`.template-card[data-template-id="${id}"]`).click()
    assert.deepEqual(await rootColours(page), { bg, text: '#ffffff', stored: id })
  }
  assert.equal((await sheetHeadColours(page)).text, 'rgb(255, 255, 255)')
  execFileSync('sqlite3', [ctx.app.dbPath, 'DELETE FROM templates WHERE id IN (50, 51)'])
  await page.context().close()
})

test('numbering: nine cards in two groups, a start value reaches every preview and the deal editor', async () => {
  const year = new Date().getUTCFullYear()
  const page = await openSettings()
  await page.locator('.sequence-card').first().waitFor()
  assert.equal(await page.locator('[data-group="common"] .group-count').innerText(), '5 类')
  assert.equal(await page.locator('[data-group="customs"] .group-count').innerText(), '4 类')
  assert.equal(await page.locator('[data-group="customs"] .group-hint').innerText(), '英文单据 + 中文报关单')
  assert.equal(await page.locator('.sequence-card[data-type="CINV"] .label').innerText(), '报关商业发票')
  assert.equal(await page.locator('.start-input').inputValue(), '1')

  await page.locator('.start-input').fill('100')
  await page.locator('.apply-start').click()
  await page.locator('.numbering-section .settings-message', {
    hasText: '全部单证起始序号已设为 100，下一号将按各前缀从该序号开始',
  }).waitFor()
  const previews = await page.locator('.sequence-card .preview').allInnerTexts()
  assert.equal(previews.length, 9)
  for (const p of previews) assert.match(p, new RegExp(`^[A-Z]+-${year}-000100$`))
  assert.equal(await page.locator('.sequence-card[data-type="DECL"] .preview').innerText(), `DECL-${year}-000100`)

  // Out of range: refused in the page with the server's own words, nothing sent.
  await page.locator('.start-input').fill('1000000')
  await page.locator('.apply-start').click()
  await page.locator('.numbering-section .settings-message.error', { hasText: '起始序号必须在 0 ~ 999999 之间' }).waitFor()

  await page.goto(ctx.app.url('/deals/new'))
  await page.locator('.preview', { hasText: `QT-${year}-000100` }).waitFor()
  // Opened again, the field starts at the smallest stored start value.
  await page.goto(ctx.app.url('/settings'))
  await page.locator('.sequence-card').first().waitFor()
  assert.equal(await page.locator('.start-input').inputValue(), '100')
  await ctx.app.api('PUT', '/sequences/start-all', { start_value: 1 })
  await page.context().close()
})

test('the about panel at ?about=1 shows the version, port and data folder', async () => {
  const page = await openSettings('/settings?about=1')
  await page.locator('.about-panel h2', { hasText: '关于 Zentavoro' }).waitFor()
  await page.locator('.about-version', { hasText: 'Zentavoro v0.1.41' }).waitFor()
  assert.equal(await page.locator('.about-name').innerText(), '赞塔沃罗')
  assert.equal(await page.locator('.about-brand img').getAttribute('src'), '/brand/icon-32.png')
  assert.equal(await page.locator('.about-desc').innerText(),
    '一次录入业务数据，自动生成报价单、形式发票、商业发票、销售合同、装箱单五种外贸单证，数据本地留存。')
  await page.locator('.about-pairs dd', { hasText: String(ctx.app.port) }).waitFor()
  assert.deepEqual(await page.locator('.about-pairs dt').allInnerTexts(), ['版本', '服务端口', '数据目录'])
  assert.deepEqual(await page.locator('.about-pairs dd').allInnerTexts(), ['v0.1.41', String(ctx.app.port), ctx.app.dataDir])
  assert.equal(await page.locator('.settings-panel').count(), 0)
  await screenshot(page, 'settings-about')
  await page.context().close()
})
