// First load of "/" in Chromium against the built program: the bytes of the page and of the
// scripts and styles it loads before the first page shows, and the time to the first
// contentful paint, as figures and as ratios to the interface this one replaces (its main
// script and stylesheet alone were 269,889 + 61,910 bytes; the paint aim is 300 ms).
import { startApp } from '../e2e/support/app.mjs'
import { launchBrowser } from '../e2e/support/browser.mjs'

const REFERENCE_BYTES = 269_889 + 61_910
const PAINT_AIM_MS = 300
const ROUNDS = 7

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

async function oneLoad(browser, app) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  const cdp = await context.newCDPSession(page)
  await cdp.send('Network.enable')
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true })
  const sizes = new Map()
  const types = new Map()
  cdp.on('Network.responseReceived', (e) => types.set(e.requestId, { url: e.response.url, type: e.type }))
  cdp.on('Network.loadingFinished', (e) => sizes.set(e.requestId, e.encodedDataLength))
  await page.goto(app.url('/'))
  await page.locator('.page-title').waitFor()
  const paint = await page.evaluate(() => {
    const entry = performance.getEntriesByName('first-contentful-paint')[0]
    return entry ? entry.startTime : NaN
  })
  let bytes = 0
  const files = []
  for (const [id, info] of types) {
    if (!['Document', 'Script', 'Stylesheet'].includes(info.type)) continue
    const size = sizes.get(id) ?? 0
    bytes += size
    files.push(`${new URL(info.url).pathname} ${size}`)
  }
  await context.close()
  return { bytes, paint, files }
}

const app = await startApp()
const browser = await launchBrowser()
try {
  await oneLoad(browser, app) // warm-up
  const loads = []
  for (let i = 0; i < ROUNDS; i++) loads.push(await oneLoad(browser, app))
  const bytes = median(loads.map((l) => l.bytes))
  const paint = median(loads.map((l) => l.paint))
  console.log('first load of / (page, scripts and styles before the first page shows):')
  for (const f of loads[0].files) console.log(`  ${f}`)
  console.log(`first_load_bytes=${bytes} reference_bytes=${REFERENCE_BYTES} ratio_to_reference=${(bytes / REFERENCE_BYTES).toFixed(3)}`)
  console.log(`first_contentful_paint_ms=${paint.toFixed(1)} aim_ms=${PAINT_AIM_MS} ratio_to_aim=${(paint / PAINT_AIM_MS).toFixed(3)}`)
} finally {
  await browser.close()
  await app.stop()
}
