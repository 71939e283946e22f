// Debian's Chromium driven by playwright-core (taken from the web project's modules).
import { createRequire } from 'node:module'
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { repoRoot } from './app.mjs'

const require = createRequire(join(repoRoot, 'web', 'package.json'))
const { chromium } = require('playwright-core')

export const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium'

export async function launchBrowser() {
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : []
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args })
}

// A fresh browser context (own local storage) and a page on the app; console errors and
// failed page scripts are collected in `page.problems`.
export async function openPage(browser, app, path = '/', { viewport = { width: 1440, height: 900 }, storage } = {}) {
  const context = await browser.newContext({ viewport })
  if (storage) {
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem('__seeded')) return
      sessionStorage.setItem('__seeded', '1')
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v)
    }, storage)
  }
  const page = await context.newPage()
  page.problems = []
  page.on('pageerror', (e) => page.problems.push(String(e)))
  if (path !== null) await page.goto(app.url(path))
  return page
}

// Writes a picture of the page into the build folder (never committed).
export async function screenshot(page, name) {
  const dir = process.env.ZENTAVORO_SCREENSHOTS || join(repoRoot, 'build-asan', 'e2e-screenshots')
  mkdirSync(dir, { recursive: true })
  await page.waitForTimeout(350) // let the navigation highlight settle
  await page.screenshot({ path: join(dir, `${name}.png`), fullPage: true })
}

// Every request the page sends under "/api", in order, with method, path and parsed body.
export function recordApi(page) {
  const seen = []
  page.on('request', (req) => {
    const url = new URL(req.url())
    if (!url.pathname.startsWith('/api/')) return
    let body = null
    const text = req.postData()
    if (text) {
      try {
        body = JSON.parse(text)
      } catch {
        body = text
      }
    }
    seen.push({ method: req.method(), path: url.pathname + url.search, body })
  })
  return seen
}
