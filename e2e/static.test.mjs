import assert from 'node:assert/strict'
import { test } from 'node:test'
import { useApp } from './support/fixture.mjs'

const ctx = useApp()

async function mainScript(app) {
  const page = await app.request('GET', '/')
  const match = page.text.match(/src="\/assets\/(index-[^"]+\.js)"/)
  assert.ok(match, page.text)
  return match[1]
}

test('the page names its script and stylesheet under /assets/ with crossorigin', async () => {
  const res = await ctx.app.request('GET', '/')
  assert.match(res.text, /<html lang="zh-CN">/)
  assert.match(res.text, /<title>赞塔沃罗 · Zentavoro<\/title>/)
  assert.match(res.text, /<link rel="icon" type="image\/x-icon" href=".\/favicon.ico"/)
  assert.match(res.text, /<script type="module" crossorigin src="\/assets\/index-[^"]+\.js"><\/script>/)
  assert.match(res.text, /<link rel="stylesheet" crossorigin href="\/assets\/index-[^"]+\.css">/)
  assert.match(res.text, /<div id="app"><\/div>/)
})

test('paths answer the stored file, the page or a bare 404', async () => {
  const app = ctx.app
  const page = (await app.request('GET', '/')).text
  const script = await mainScript(app)
  const html = 'text/html; charset=utf-8'
  const cases = [
    ['GET', '/', 200, html, page],
    ['GET', '///', 200, html, page],
    ['GET', `/assets/${script}`, 200, 'application/javascript; charset=utf-8', null],
    ['GET', '/brand/icon-32.png', 200, 'image/png', null],
    ['GET', '/deals/12/edit', 200, html, page],
    ['GET', '/deals/12/favicon.ico', 200, html, page],
    ['GET', '/Index.html', 200, html, page],
    ['GET', '//api/unknown', 200, html, page],
    ['POST', '/deals/new', 200, html, page],
    ['GET', '/api/unknown', 404, null, ''],
    ['GET', '/api', 404, null, ''],
    ['GET', '/apiary', 404, null, ''],
  ]
  for (const [method, path, status, type, body] of cases) {
    const res = await app.request(method, path)
    assert.equal(res.status, status, `${method} ${path}`)
    assert.equal(res.headers.get('content-type'), type, `${method} ${path}`)
    if (body !== null) assert.equal(res.text, body, `${method} ${path}`)
    for (const h of ['cache-control', 'etag', 'last-modified', 'content-encoding'])
      assert.equal(res.headers.get(h), null, `${h} on ${path}`)
  }
})

test('the served icon is a 32 by 32 PNG and HEAD gives its headers without a body', async () => {
  const res = await fetch(ctx.app.url('/brand/icon-32.png'))
  const bytes = Buffer.from(await res.arrayBuffer())
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG')
  assert.equal(bytes.readUInt32BE(16), 32)
  assert.equal(bytes.readUInt32BE(20), 32)
  const head = await fetch(ctx.app.url('/brand/icon-32.png'), { method: 'HEAD' })
  assert.equal(head.status, 200)
  assert.equal(head.headers.get('content-length'), String(bytes.length))
  assert.equal((await head.arrayBuffer()).byteLength, 0)
})

test('the favicon holds 16, 32 and 48 pixel PNG images', async () => {
  const bytes = Buffer.from(await (await fetch(ctx.app.url('/favicon.ico'))).arrayBuffer())
  assert.equal(bytes.readUInt16LE(2), 1)
  assert.equal(bytes.readUInt16LE(4), 3)
  const sizes = [0, 1, 2].map((i) => bytes[6 + 16 * i])
  assert.deepEqual(sizes, [16, 32, 48])
  for (const i of [0, 1, 2]) {
    const offset = bytes.readUInt32LE(6 + 16 * i + 12)
    assert.equal(bytes.subarray(offset + 1, offset + 4).toString(), 'PNG')
  }
})
