import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, test } from 'node:test'
import { useApp } from './support/fixture.mjs'
import { openPage, recordApi, screenshot } from './support/browser.mjs'
import { makeDeal } from './documents_data.mjs'

const ctx = useApp()
const dir = mkdtempSync(join(tmpdir(), 'zentavoro-seals-'))
after(() => rmSync(dir, { recursive: true, force: true }))

// A red ring on white, as a photographed stamp looks.
function stampPicture(name, size = '400x300', extra = []) {
  const path = join(dir, name)
  execFileSync('convert', ['-size', size, 'xc:white', '-fill', 'none', '-stroke', 'red', '-strokewidth', '14',
    '-draw', 'ellipse 200,150 150,120 0,360', ...extra, path])
  return path
}

// The same JPEG with an EXIF block whose orientation tag is 6 (turn 90° clockwise to view).
function withOrientationSix(path) {
  const jpeg = readFileSync(path)
  const tiff = Buffer.from([0x4d, 0x4d, 0x00, 0x2a, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01,
    0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00])
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff])
  const head = Buffer.from([0xff, 0xe1, (body.length + 2) >> 8, (body.length + 2) & 0xff])
  const out = path.replace(/\.jpg$/, '-exif.jpg')
  writeFileSync(out, Buffer.concat([jpeg.subarray(0, 2), head, body, jpeg.subarray(2)]))
  return out
}

async function uploadThroughPage(page, kindLabel, name, file) {
  await page.getByRole('button', { name: `点击上传${kindLabel}` }).click()
  await page.locator('.seal-upload-dialog .dialog-title', { hasText: `上传${kindLabel}` }).waitFor()
  await page.getByPlaceholder('如：报检专用章（宁波1）').fill(name)
  await page.locator('.seal-file-input').setInputFiles(file)
  await page.locator('.seal-crop-dialog').waitFor()
}

test('upload, crop and bind a seal; a newly generated document shows it in the seller block', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/seals')
  const api = recordApi(page)
  page.on('dialog', (dialog) => dialog.accept())
  await page.getByText('请先上传印章').waitFor()
  const cards = await page.locator('.seal-card-head b').allInnerTexts()
  assert.deepEqual(cards, ['公章', '合同章', '报关专用章', '单证业务章', '报检专用章（旧）', '手写签名'])

  await uploadThroughPage(page, '公章', '测试公章', stampPicture('stamp.png'))
  const dialog = page.locator('.seal-crop-dialog')
  assert.equal(await dialog.locator('.dialog-title').innerText(), '裁剪 · 测试公章')
  assert.match(await dialog.locator('.crop-figures').innerText(), /原图：400 × 300 px/)
  assert.equal(await dialog.locator('.crop-source-size').innerText(), '304 × 228')
  // Nothing is uploaded before the crop is confirmed.
  assert.equal(api.filter((r) => r.method === 'POST').length, 0)

  // A new selection drawn on the stage, then the whole picture.
  const stage = await dialog.locator('.crop-stage').boundingBox()
  await page.mouse.move(stage.x + 30, stage.y + 60)
  await page.mouse.down()
  await page.mouse.move(stage.x + 200, stage.y + 200, { steps: 4 })
  await page.mouse.up()
  assert.notEqual(await dialog.locator('.crop-source-size').innerText(), '304 × 228')
  await dialog.getByRole('button', { name: '全选图片' }).click()
  assert.equal(await dialog.locator('.crop-source-size').innerText(), '400 × 300')

  const width = dialog.locator('.crop-print-w input')
  await width.fill('300')
  await width.blur()
  assert.equal(await width.inputValue(), '200')
  await dialog.locator('.crop-print-h input').fill('40')
  await dialog.locator('.crop-remove-bg').uncheck()
  await dialog.locator('.crop-threshold').evaluate((range) => {
    range.value = '230'
    range.dispatchEvent(new Event('input', { bubbles: true }))
  })
  await dialog.getByRole('button', { name: '上传并裁剪' }).click()
  await page.locator('.notice-line', { hasText: /^裁剪完成（选区 400×300px → 成品 \d+×\d+px）$/ }).waitFor()
  assert.equal(await page.locator('.seal-crop-dialog').count(), 0)
  const crop = api.find((r) => r.path.endsWith('/crop'))
  assert.deepEqual(
    { x: crop.body.x, y: crop.body.y, w: crop.body.w, h: crop.body.h, pw: crop.body.print_w_mm, ph: crop.body.print_h_mm },
    { x: 0, y: 0, w: 400, h: 300, pw: 200, ph: 40 },
  )
  assert.deepEqual([crop.body.rotate, crop.body.remove_bg, crop.body.threshold, crop.body.color_mode], [0, false, 230, 'original'])

  const chip = page.locator('.seal-card[data-kind="official"] .seal-chip')
  await chip.locator('.seal-chip-size', { hasText: '200×40mm' }).waitFor()
  assert.match(await chip.locator('img').getAttribute('src'), /^\/uploads\/seals\/final\/\d+\.png$/)

  // A re-crop starts from the stored options and the raw picture, and uploads nothing.
  await chip.getByRole('button', { name: '裁剪' }).click()
  await dialog.waitFor()
  assert.equal(await dialog.locator('.dialog-title').innerText(), '裁剪 · 测试公章')
  assert.equal(await dialog.locator('.crop-remove-bg').isChecked(), false)
  assert.equal(await dialog.locator('.crop-threshold').inputValue(), '230')
  assert.equal(await dialog.locator('.crop-print-w input').inputValue(), '200')
  assert.match(await dialog.locator('.crop-figures').innerText(), /原图：400 × 300 px/)
  const uploads = api.filter((r) => r.method === 'POST' && r.path === '/api/seals').length
  await dialog.getByRole('button', { name: '保存裁剪' }).click()
  await page.locator('.notice-line', { hasText: /^裁剪完成/ }).waitFor()
  assert.equal(api.filter((r) => r.method === 'POST' && r.path === '/api/seals').length, uploads)

  const row = page.locator('.binding-grid tr[data-id]')
  await row.locator('input[data-type="quotation"]').check()
  await page.locator('.notice-line', { hasText: '绑定已保存，单证预览即时刷新' }).waitFor()
  await row.locator('input[data-type="decl"]').check()
  await page.waitForFunction(() => !document.querySelector('.binding-saving'))
  const saves = api.filter((r) => r.method === 'PUT' && r.path === '/api/document-seals')
  assert.deepEqual(saves.at(-1).body.bindings.map((b) => [b.doc_type, b.slot]), [['quotation', 'bottom_left'], ['decl', 'bottom_right']])
  await screenshot(page, 'seals-bound')

  const deal = await makeDeal(ctx.app)
  const preview = await openPage(ctx.browser, ctx.app, `/deals/${deal.id}/preview`)
  await preview.getByRole('button', { name: '生成五证' }).click()
  await preview.locator('.doc-list-entry', { hasText: '报价单' }).click()
  const seal = preview.locator('.sheet-quotation .seal-slot[data-slot="bottom_left"] img')
  await seal.waitFor()
  await preview.waitForFunction((el) => el.complete && el.naturalWidth > 0, await seal.elementHandle())
  assert.equal(await seal.evaluate((el) => el.style.width), '200mm')
  assert.equal(await preview.locator('.sheet-quotation .seal-slot[data-slot="bottom_right"] img').count(), 0)
  await preview.getByRole('button', { name: '生成报关单据（4张）' }).click()
  await preview.locator('.doc-list-entry', { hasText: '海关报关单' }).click()
  await preview.locator('.sheet-decl .decl-seal-box img').waitFor()
  assert.deepEqual(preview.problems, [])
  await preview.context().close()

  // A seal shown by stored documents is retired, not deleted.
  await page.reload()
  await chip.getByRole('button', { name: '停用' }).click()
  await chip.getByRole('button', { name: '启用' }).waitFor()
  assert.equal(await row.locator('input[data-type="pi"]').isDisabled(), true)
  await chip.getByRole('button', { name: '删除' }).click()
  await page.locator('.notice-line', { hasText: '已禁用并保留图片（存在引用）' }).waitFor()
  // The notice can show before the binding grid has reloaded.
  await page.waitForFunction(() => document.querySelectorAll('.binding-grid tr[data-id] input:checked').length === 0)
  assert.equal(await row.locator('input:checked').count(), 0)
  assert.deepEqual(page.problems, [])
  await page.context().close()
})

test('the page refuses files that are no pictures and ignores EXIF orientation on the stage', async () => {
  const page = await openPage(ctx.browser, ctx.app, '/seals')
  await page.getByRole('button', { name: '点击上传合同章' }).click()
  const notImage = join(dir, 'notes.txt')
  writeFileSync(notImage, 'not a picture')
  await page.locator('.seal-file-input').setInputFiles(notImage)
  await page.locator('.seal-upload-dialog .error-line', { hasText: '请选择图片文件' }).waitFor()

  // Stored 400 × 300 with an orientation tag that would turn it upright to 300 × 400.
  const rotated = withOrientationSix(stampPicture('rotated.jpg'))
  const upright = await page.evaluate(async (bytes) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/jpeg' }))
    return `${bitmap.width}x${bitmap.height}`
  }, [...readFileSync(rotated)])
  assert.equal(upright, '300x400', 'the browser reads the orientation tag')
  await page.locator('.seal-file-input').setInputFiles(rotated)
  const dialog = page.locator('.seal-crop-dialog')
  await dialog.waitFor()
  assert.equal(await dialog.locator('.dialog-title').innerText(), '裁剪 · 新印章')
  assert.match(await dialog.locator('.crop-figures').innerText(), /原图：400 × 300 px/)
  await dialog.getByRole('button', { name: '取消' }).click()
  assert.equal(await page.locator('.seal-crop-dialog').count(), 0)

  // A signature that nothing shows is deleted with its files.
  page.on('dialog', (d) => d.accept())
  await uploadThroughPage(page, '手写签名', '', stampPicture('sign.png'))
  assert.equal(await page.locator('.seal-crop-dialog .crop-print-h input').inputValue(), '14')
  await page.getByRole('button', { name: '上传并裁剪' }).click()
  const chip = page.locator('.seal-card[data-kind="signature"] .seal-chip')
  await chip.locator('.seal-chip-name', { hasText: '手写签名' }).waitFor()
  await chip.getByRole('button', { name: '删除' }).click()
  await page.locator('.notice-line', { hasText: /^已删除$/ }).waitFor()
  await page.waitForFunction(() => document.querySelectorAll('.seal-card[data-kind="signature"] .seal-chip').length === 0)
  assert.deepEqual(page.problems, [])
  await page.context().close()
})
