// Settings page against the real program: local-network access, the access password and
// autostart (its entry under a temporary XDG_CONFIG_HOME).
import assert from 'node:assert/strict'
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, test } from 'node:test'
import { startApp } from './support/app.mjs'
import { launchBrowser, recordApi } from './support/browser.mjs'
import { openSettingsPage } from './support/pages.mjs'

const ctx = { app: null, browser: null, config: null }
before(async () => {
  ctx.config = mkdtempSync(join(tmpdir(), 'zentavoro-xdg-'))
  ctx.app = await startApp({ env: { XDG_CONFIG_HOME: ctx.config } })
  ctx.browser = await launchBrowser()
})
after(async () => {
  await ctx.browser?.close()
  await ctx.app?.stop()
  rmSync(ctx.config, { recursive: true, force: true })
})

const sharedMessage = (page, text) => page.locator('.shared-message', { hasText: text }).waitFor()

async function openSettings() {
  const page = await openSettingsPage(ctx.browser, ctx.app)
  await page.locator('.access-section .password-state').waitFor()
  return page
}

test('the local-network switch saves lan_enabled as text and follows the stored value', async () => {
  const page = await openSettings()
  const sent = recordApi(page)
  const lan = page.locator('.lan-row .switch')
  await page.locator('.lan-row .switch.on').waitFor()
  await lan.click()
  await sharedMessage(page, '设置已保存')
  assert.equal(await page.locator('.shared-message').innerText(), '设置已保存')
  await page.locator('.lan-row .switch:not(.on)').waitFor()
  assert.deepEqual(sent.find((r) => r.method === 'PUT').body, { settings: { lan_enabled: 'false' } })
  assert.equal((await ctx.app.api('GET', '/settings')).lan_enabled, 'false')
  await lan.click()
  await page.locator('.lan-row .switch.on').waitFor()
  assert.equal((await ctx.app.api('GET', '/settings')).lan_enabled, 'true')
  await page.context().close()
})

test('setting a password logs this browser out, the login dialog appears, and the password logs in', async () => {
  const page = await openSettings()
  assert.equal(await page.locator('.password-state').innerText(), '未设置，任何人可访问')
  const setButton = page.locator('.set-password')
  assert.equal(await setButton.isDisabled(), true)
  await page.locator('.password-form input').fill('s3cret')
  await setButton.click()
  assert.equal(await page.locator('.password-form input').inputValue(), '')
  await sharedMessage(page, '设置已保存（绑定地址/密码变更需重启生效）')
  await page.locator('.password-state', { hasText: '已设置（不显示明文）' }).waitFor()

  const dialog = page.locator('.login-mask')
  await dialog.waitFor()
  assert.equal(await page.evaluate(() => localStorage.getItem('corvath.token')), null)
  const field = page.locator('#login-password')
  await field.fill('wrong')
  await page.locator('.login-mask .submit').click()
  await page.locator('.login-error', { hasText: '密码错误' }).waitFor()
  await field.fill('s3cret')
  await page.locator('.login-mask .submit').click()
  await dialog.waitFor({ state: 'detached' })
  const token = await page.evaluate(() => localStorage.getItem('corvath.token'))
  assert.ok(token)
  assert.equal((await ctx.app.api('GET', '/settings', undefined, token)).access_password, '******')

  // Clearing it: the reload succeeds because the API is open again.
  await page.locator('.clear-password').click()
  await sharedMessage(page, '设置已保存（绑定地址/密码变更需重启生效）')
  await page.locator('.password-state', { hasText: '未设置，任何人可访问' }).waitFor()
  assert.equal((await ctx.app.api('GET', '/settings')).access_password, '')
  await page.context().close()
})

test('autostart on and off writes and removes the entry under XDG_CONFIG_HOME', async () => {
  const entry = join(ctx.config, 'autostart', 'zentavoro.desktop')
  const page = await openSettings()
  const sent = recordApi(page)
  await page.locator('.autostart-row .switch:not(.on)').waitFor()
  assert.match(await page.locator('.autostart-row').innerText(), /开机自启[\s\S]*Windows 登录时自动启动服务/)
  await page.locator('.autostart-row .switch').click()
  await sharedMessage(page, '已启用开机自启')
  await page.locator('.autostart-row .switch.on').waitFor()
  assert.deepEqual(sent.find((r) => r.path === '/api/autostart').body, { enabled: true })
  assert.ok(existsSync(entry))
  assert.match(readFileSync(entry, 'utf8'), /Exec=.*zentavoro/)
  assert.equal((await ctx.app.api('GET', '/settings')).auto_start, 'true')

  await page.reload()
  await page.locator('.autostart-row .switch.on').waitFor()
  await page.locator('.autostart-row .switch').click()
  await sharedMessage(page, '已关闭开机自启')
  await page.locator('.autostart-row .switch:not(.on)').waitFor()
  assert.equal(existsSync(entry), false)
  assert.equal((await ctx.app.api('GET', '/settings')).auto_start, 'false')
  await page.context().close()
})
