// One running program and one browser per test file, closed after it.
import { after, before } from 'node:test'
import { startApp } from './app.mjs'
import { launchBrowser } from './browser.mjs'

export function useApp() {
  const ctx = { app: null, browser: null }
  before(async () => {
    ctx.app = await startApp()
    ctx.browser = await launchBrowser()
  })
  after(async () => {
    await ctx.browser?.close()
    await ctx.app?.stop()
  })
  return ctx
}
