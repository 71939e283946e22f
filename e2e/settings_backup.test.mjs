// Settings page against the real program: backups made and listed, a restore confirmed.
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { test } from 'node:test'
import { recordApi, screenshot } from './support/browser.mjs'
import { useApp } from './support/fixture.mjs'
import { openSettingsPage } from './support/pages.mjs'

const ctx = useApp()

async function openSettings() {
  const page = await openSettingsPage(ctx.browser, ctx.app)
  await page.locator('.backup-count').waitFor()
  return page
}

test('a backup is made and listed; a restore asks first and shows the restart note', async () => {
  const page = await openSettings()
  assert.equal(await page.locator('.backup-empty').innerText(), '暂无备份')
  assert.equal(await page.locator('.backup-count').innerText(), '共 0 份备份')

  await page.locator('.back-up').click()
  await page.locator('.shared-message', { hasText: /^备份完成：backup-\d+$/ }).waitFor()
  await page.locator('.backup-item').first().waitFor()
  const name = await page.locator('.backup-item .backup-name').first().innerText()
  assert.match(name, /^backup-\d+$/)
  assert.equal(await page.locator('.shared-message').innerText(), `备份完成：${name}`)
  assert.equal(await page.locator('.backup-count').innerText(), '共 1 份备份')
  assert.equal(await page.locator('.backup-item .backup-state').innerText(), '完整')

  // Declining the question sends nothing.
  const sent = recordApi(page)
  const questions = []
  page.once('dialog', (d) => { questions.push(d.message()); d.dismiss() })
  await page.locator(`.backup-item[data-name="${name}"] .restore`).click()
  await page.waitForTimeout(200)
  assert.deepEqual(questions, [`确认恢复到备份「${name}」？当前数据会先自动备份，恢复后需重启软件。`])
  assert.equal(sent.filter((r) => r.path.endsWith('/restore')).length, 0)

  page.once('dialog', (d) => d.accept())
  await page.locator(`.backup-item[data-name="${name}"] .restore`).click()
  await page.locator('.shared-message', { hasText: '恢复成功：请重启软件使恢复的数据生效' }).waitFor()
  assert.deepEqual(sent.filter((r) => r.path.endsWith('/restore')).map((r) => r.path), [`/api/backup/${name}/restore`])
  // The list is not reloaded after a restore.
  assert.equal(await page.locator('.backup-item').count(), 1)
  await page.locator('.backup-section').scrollIntoViewIfNeeded()
  await screenshot(page, 'settings-backup')
  await page.context().close()
})

test('a backup without its database is listed as 异常, offered, and refused by the server', async () => {
  mkdirSync(join(ctx.app.dataDir, 'backups', 'x'), { recursive: true })
  const page = await openSettings()
  const row = page.locator('.backup-item[data-name="x"]')
  await row.waitFor()
  assert.equal(await row.locator('.backup-state').innerText(), '异常')
  page.once('dialog', (d) => d.accept())
  await row.locator('.restore').click()
  await page.locator('.shared-message.error', { hasText: '备份不存在' }).waitFor()
  await page.context().close()
})
