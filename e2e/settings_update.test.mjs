// Settings page against the real program and a small update service: the check, the download
// with its progress bar, and the portable update that restarts the program.
import assert from 'node:assert/strict'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, test } from 'node:test'
import { freePort, startApp } from './support/app.mjs'
import { screenshot } from './support/browser.mjs'
import { useApp } from './support/fixture.mjs'
import { openSettingsPage } from './support/pages.mjs'
import { storedZip, UpdateService } from './support/updateService.mjs'

const ctx = useApp()
const service = new UpdateService()
before(() => service.start())
after(() => service.stop())

async function pointAt(app, base) {
  await app.api('PUT', '/settings', { settings: { update_url: base } })
}

async function openSettings(app) {
  const page = await openSettingsPage(ctx.browser, app)
  await page.locator('.check-update').waitFor()
  return page
}

const message = (page) => page.locator('.update-message')

test('a service that cannot be reached gets the friendly text', async () => {
  await pointAt(ctx.app, `http://127.0.0.1:${await freePort()}`)
  const page = await openSettings(ctx.app)
  await page.locator('.check-update').click()
  await page.locator('.update-message.error').waitFor()
  assert.equal(await message(page).innerText(), '暂无法连接更新服务，请检查网络或服务地址后重试。')
  await page.context().close()
})

test('the same version says it is the latest; another service error is shown as it is', async () => {
  await pointAt(ctx.app, service.baseUrl)
  service.serve('/update/manifest.json', JSON.stringify({ version: '0.1.41' }))
  const page = await openSettings(ctx.app)
  await page.locator('.check-update').click()
  await page.locator('.update-message', { hasText: '当前已是最新版本（0.1.41）' }).waitFor()
  assert.equal(await page.locator('.update-box').count(), 0)
  assert.match(await page.locator('.version-line').innerText(), /^当前版本 v0\.1\.41。/)

  service.files.delete('/update/manifest.json')
  await page.locator('.check-update').click()
  await page.locator('.update-message.error', { hasText: '更新服务返回 HTTP 404 Not Found' }).waitFor()
  await page.context().close()
})

test('a new version shows its box; a kind the manifest lacks is not offered', async () => {
  await pointAt(ctx.app, service.baseUrl)
  service.offer('0.2.0', { setup: { body: 'installer', size: 1572864 } }, { force: true, changelog: '修复若干问题\n新增报关单' })
  const page = await openSettings(ctx.app)
  await page.locator('.check-update').click()
  await page.locator('.update-box').waitFor()
  assert.equal(await message(page).innerText(), '发现新版本 0.2.0')
  assert.equal(await page.locator('.update-title').innerText(), '发现新版本 v0.2.0')
  assert.equal(await page.locator('.update-force').innerText(), '建议立即更新')
  assert.equal(await page.locator('.changelog').innerText(), '修复若干问题\n新增报关单')
  assert.equal(await page.locator('[data-kind="green"] .package-note').innerText(), '未提供')
  assert.equal(await page.locator('[data-kind="green"] .download').count(), 0)
  assert.equal(await page.locator('[data-kind="setup"] .package-note').innerText(), '1.5 MB')
  assert.equal(await page.locator('[data-kind="setup"] .download').innerText(), '下载并更新')
  await page.locator('.update-box').scrollIntoViewIfNeeded()
  await screenshot(page, 'settings-update')
  await page.context().close()
})

test('a package that fails its check shows the server message and stops polling', async () => {
  await pointAt(ctx.app, service.baseUrl)
  service.offer('0.2.0', { setup: { body: 'installer' } })
  const manifest = JSON.parse(service.files.get('/update/manifest.json').body)
  manifest.packages.setup.sha256 = 'A'.repeat(64)
  service.serve('/update/manifest.json', JSON.stringify(manifest))
  const page = await openSettings(ctx.app)
  await page.locator('.check-update').click()
  await page.locator('[data-kind="setup"] .download').click()
  await page.locator('.update-message.error').waitFor()
  assert.match(await message(page).innerText(), new RegExp(`^SHA256 校验失败：期望 ${'A'.repeat(64)}，实际 [0-9a-f]{64}`))
  const polls = await page.evaluate(() => performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/update/progress')).length)
  await page.waitForTimeout(600)
  const later = await page.evaluate(() => performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/update/progress')).length)
  assert.equal(later, polls)
  assert.equal(await page.locator('[data-kind="setup"] .download').isDisabled(), false)
  await page.context().close()
})

test('a slow portable package moves the bar, then the program is replaced and restarted', async () => {
  // A program of its own: the update ends it.
  const app = await startApp()
  try {
    await pointAt(app, service.baseUrl)
    const marker = join(app.dir, 'restarted.marker')
    const script = Buffer.from(`#!/bin/sh\necho restarted > '${marker}'\n`)
    const filler = Buffer.alloc(400 * 1024, 7)
    const zip = storedZip({ 'Zentavoro.exe': script, 'readme.txt': filler })
    service.offer('0.2.0', { green: { body: zip, chunks: 8, pauseMs: 400 } })

    const page = await openSettings(app)
    await page.locator('.check-update').click()
    await page.locator('[data-kind="green"] .download').waitFor()
    assert.equal(await page.locator('[data-kind="green"] .package-note').innerText(), '400 KB')
    await page.evaluate(() => {
      window.__bar = []
      window.__barTimer = setInterval(() => {
        const fill = document.querySelector('[data-kind="green"] .fill')
        const text = document.querySelector('[data-kind="green"] .progress-text')
        if (!fill || !text) return
        const seen = `${fill.style.width}|${text.textContent}`
        if (window.__bar.at(-1) !== seen) window.__bar.push(seen)
      }, 30)
    })
    await page.locator('[data-kind="green"] .download').click()
    await page.locator('.update-message', { hasText: '正在下载绿色版更新包…' }).waitFor()
    assert.equal(await page.locator('[data-kind="green"] .download').innerText(), '更新中…')
    await page.locator('.update-message', { hasText: '更新已就绪：软件将自动退出并替换为新版本后重启，请勿手动关闭。' })
      .waitFor({ timeout: 20_000 })
    const bar = await page.evaluate(() => window.__bar)
    const percents = [...new Set(bar.map((b) => b.split('|')[0]))]
    assert.ok(percents.length >= 3, `the bar showed ${JSON.stringify(bar)}`)
    const moving = bar.filter((b) => !b.startsWith('0%'))
    assert.ok(moving.length >= 2, `the bar showed ${JSON.stringify(bar)}`)
    for (const b of moving) assert.match(b.split('|')[1], /^\d+% · \d+ KB \/ 400 KB $/)
    assert.equal(await page.locator('[data-kind="green"] .package-note').innerText(), '已下载')

    // The helper replaces the executable once the program has ended, and starts the new one.
    await new Promise((resolve) => (app.child.exitCode !== null ? resolve() : app.child.once('exit', resolve)))
    const log = join(app.dataDir, 'updates', 'self_update.log')
    const finished = () => existsSync(marker) && existsSync(log) && readFileSync(log, 'utf8').includes('=== self-update done ===')
    const deadline = Date.now() + 40_000
    while (!finished() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 200))
    assert.ok(finished(), existsSync(log) ? readFileSync(log, 'utf8') : 'no helper log')
    await page.context().close()
  } finally {
    await app.stop()
  }
})
