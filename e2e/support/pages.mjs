import { openPage } from './browser.mjs'

// Small steps the page tests share.
export async function waitForTitle(page, title) {
  await page.locator('.page-title', { hasText: title }).waitFor()
}

// Accepts every confirm box of the page and remembers its text.
export function acceptDialogs(page) {
  const texts = []
  page.on('dialog', (dialog) => {
    texts.push(dialog.message())
    dialog.accept()
  })
  return texts
}

// Fills the record form dialog by field key.
export async function fillRecordForm(page, values) {
  for (const [key, value] of Object.entries(values)) {
    await page.locator(`.record-dialog [data-field="${key}"] input, .record-dialog [data-field="${key}"] textarea`).fill(String(value))
  }
}

export async function saveRecord(page) {
  await page.locator('.record-dialog .dialog-foot .btn.primary').click()
}

export async function tableTexts(page) {
  return page.locator('table.grid tbody tr').allInnerTexts()
}

// The width and height of a PNG's header.
export function pngSize(bytes) {
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) }
}

// The settings page (or its about panel) opened in a fresh context, once its frame is shown.
export async function openSettingsPage(browser, app, path = '/settings', options) {
  const page = await openPage(browser, app, path, options)
  await waitForTitle(page, '设置')
  return page
}

// Remembers every text a toast of the page shows, however briefly it stays, so that a test
// waits for the toast of its own action and not for one still showing from an earlier one.
export async function watchToasts(page) {
  await page.evaluate(() => {
    const shown = (window.__toasts = [])
    let last = null
    const look = () => {
      for (const el of document.querySelectorAll('.toast')) {
        if (last && last.el === el && last.text === el.textContent) continue
        last = { el, text: el.textContent }
        shown.push(el.textContent)
      }
    }
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true, characterData: true })
  })
}

export function toastCount(page) {
  return page.evaluate(() => window.__toasts.length)
}

// Waits for a toast with exactly this text among those shown after the first `since`.
export async function waitForToast(page, text, since) {
  await page.waitForFunction(([t, n]) => window.__toasts.slice(n).includes(t), [text, since])
}
