import { describe, expect, it } from 'vitest'
import {
  barWidth, checkFailureText, checkSuccessText, downloadDoneText, downloadFailureText, packageRows,
  progressText, sizeText, type UpdateCheckResult,
} from './updateView'

const result = (over: Partial<UpdateCheckResult> = {}): UpdateCheckResult => ({
  current_version: '0.1.41', latest_version: '0.2.0', has_update: true, force: false, released_at: '',
  changelog: '', packages: {}, ...over,
})

describe('sizeText', () => {
  it.each([
    [0, '0 KB'],
    [undefined, '0 KB'],
    [1000, '1 KB'],
    [1536, '2 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [1572864, '1.5 MB'],
  ])('%j bytes is %s', (bytes, text) => expect(sizeText(bytes)).toBe(text))
})

describe('check texts', () => {
  it('names the new version or the current one', () => {
    expect(checkSuccessText(result())).toBe('发现新版本 0.2.0')
    expect(checkSuccessText(result({ has_update: false }))).toBe('当前已是最新版本（0.1.41）')
  })
  it.each([
    ['NETWORK_ERROR: 无法连接更新服务: refused', '暂无法连接更新服务，请检查网络或服务地址后重试。'],
    ['无法连接', '暂无法连接更新服务，请检查网络或服务地址后重试。'],
    ['更新服务返回 HTTP 404 Not Found', '更新服务返回 HTTP 404 Not Found'],
    ['', '检查失败'],
  ])('failure %j', (message, text) => expect(checkFailureText(message)).toBe(text))
})

describe('packageRows', () => {
  it('marks a kind the manifest lacks as not offered', () => {
    const rows = packageRows(result({ packages: { setup: { url: 'u', size: 1572864 } } }), new Set())
    expect(rows).toEqual([
      { kind: 'green', label: '绿色版', offered: false, note: '未提供' },
      { kind: 'setup', label: '安装版', offered: true, note: '1.5 MB' },
    ])
  })
  it('prefers "downloaded" over the size, and says "可下载" without one', () => {
    const rows = packageRows(result({ packages: { green: { size: 10 }, setup: { url: 'u' } } }), new Set(['green']))
    expect(rows.map((r) => r.note)).toEqual(['已下载', '可下载'])
  })
  it('offers nothing when packages is no object', () => {
    expect(packageRows(result({ packages: [{ green: {} }] }), new Set()).map((r) => r.offered)).toEqual([false, false])
  })
})

describe('progress', () => {
  it('writes percent, sizes and the message', () => {
    expect(progressText({ package: 'green', status: 'downloading', message: '', downloaded: 307200, total: 1048576, percent: 29 }))
      .toBe('29% · 300 KB / 1.0 MB ')
    expect(progressText({ package: 'green', status: 'downloading', message: '正在连接更新服务…', downloaded: 0, total: 0, percent: 0 }))
      .toBe('0% · 0 KB / 0 KB  · 正在连接更新服务…')
  })
  it.each([[-5, 0], [42, 42], [250, 100], [undefined, 0]])('bar of %j is %i', (p, w) => expect(barWidth(p)).toBe(w))
})

describe('download outcome', () => {
  it('tells the size and the check', () => {
    expect(downloadDoneText({ package: 'green', path: 'p', size: 1572864, sha256: 'x', verified: true }))
      .toBe('下载完成（1.5 MB，校验通过），正在自动更新…')
    expect(downloadDoneText({ package: 'green', path: 'p', size: 1000, sha256: 'x', verified: false }))
      .toBe('下载完成（1 KB），正在自动更新…')
  })
  it('adds the last polled error message', () => {
    const err = { package: 'green', status: 'error', message: '读取更新包失败: timeout', downloaded: 1, total: 2, percent: 0 }
    expect(downloadFailureText('读取更新包失败: timeout', err)).toBe('读取更新包失败: timeout：读取更新包失败: timeout')
    expect(downloadFailureText('', { ...err, status: 'downloading' })).toBe('下载失败')
    expect(downloadFailureText('x', undefined)).toBe('x')
  })
})
