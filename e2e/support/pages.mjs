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
