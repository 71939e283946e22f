import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError, apiRequest, failureText, listPath, setResourceDefault, uploadUrl } from './request'

class MemoryStorage {
  private items = new Map<string, string>()
  getItem(k: string) { return this.items.get(k) ?? null }
  setItem(k: string, v: string) { this.items.set(k, String(v)) }
  removeItem(k: string) { this.items.delete(k) }
}

function reply(status: number, body: string) {
  return vi.fn(async (_url: string, _init?: RequestInit) => new Response(body, { status }))
}

async function failureOf(promise: Promise<unknown>): Promise<ApiError> {
  try {
    await promise
  } catch (e) {
    expect(e).toBeInstanceOf(ApiError)
    return e as ApiError
  }
  throw new Error('the request did not fail')
}

beforeEach(() => {
  vi.stubGlobal('localStorage', new MemoryStorage())
})
afterEach(() => {
  vi.unstubAllGlobals()
})

describe('apiRequest', () => {
  it('returns the data of a code 0 envelope, null included', async () => {
    vi.stubGlobal('fetch', reply(200, '{"code":0,"data":{"a":1},"message":"ok"}'))
    expect(await apiRequest('/x')).toEqual({ a: 1 })
    vi.stubGlobal('fetch', reply(200, '{"code":0,"data":null,"message":"ok"}'))
    expect(await apiRequest('/x')).toBeNull()
  })

  it.each([
    [502, '<html>bad gateway</html>', 502, '服务返回异常 (HTTP 502)'],
    [200, '', 200, '服务返回异常 (HTTP 200)'],
    [404, '{"code":404,"message":"记录不存在","data":null}', 404, '记录不存在'],
    [200, '{"code":7,"message":"不行","data":null}', 7, '不行'],
    [500, '{"oops":true}', 500, '请求失败 (HTTP 500)'],
    [400, '[1,2]', 400, '请求失败 (HTTP 400)'],
    [200, '{"data":1}', 200, '请求失败 (HTTP 200)'],
  ])('status %i with %s raises code %i and "%s"', async (status, body, code, message) => {
    vi.stubGlobal('fetch', reply(status, body))
    const error = await failureOf(apiRequest('/x'))
    expect(error.name).toBe('ApiError')
    expect(error.code).toBe(code)
    expect(error.message).toBe(message)
  })

  it('a 401 with a JSON body removes the token and says 需要登录 whatever the server wrote', async () => {
    localStorage.setItem('corvath.token', 'abc')
    vi.stubGlobal('fetch', reply(401, '{"code":401,"message":"别的","data":null}'))
    const error = await failureOf(apiRequest('/x'))
    expect([error.code, error.message]).toEqual([401, '需要登录'])
    expect(localStorage.getItem('corvath.token')).toBeNull()
  })

  it('a 401 that is not JSON keeps the token and reports the odd answer', async () => {
    localStorage.setItem('corvath.token', 'abc')
    vi.stubGlobal('fetch', reply(401, 'Unauthorized'))
    const error = await failureOf(apiRequest('/x'))
    expect(error.message).toBe('服务返回异常 (HTTP 401)')
    expect(localStorage.getItem('corvath.token')).toBe('abc')
  })

  it('sends JSON and bearer headers, the caller overriding them, to /api + path', async () => {
    localStorage.setItem('corvath.token', 'tok')
    const fetchMock = reply(200, '{"code":0,"data":1}')
    vi.stubGlobal('fetch', fetchMock)
    await apiRequest('/deals', { method: 'POST', body: '{}', headers: { 'content-type': 'text/plain', 'X-A': 'b' } })
    const [url, init] = fetchMock.mock.calls[0]!
    expect(url).toBe('/api/deals')
    const headers = init!.headers as Headers
    expect(headers.get('Content-Type')).toBe('text/plain')
    expect(headers.get('Authorization')).toBe('Bearer tok')
    expect(headers.get('X-A')).toBe('b')
    expect(init!.method).toBe('POST')
  })

  it('leaves the content type of form data to the browser and sends no token when none is stored', async () => {
    const fetchMock = reply(200, '{"code":0,"data":1}')
    vi.stubGlobal('fetch', fetchMock)
    await apiRequest('/products/import', { method: 'POST', body: new FormData() })
    const headers = fetchMock.mock.calls[0]![1]!.headers as Headers
    expect(headers.get('Content-Type')).toBeNull()
    expect(headers.get('Authorization')).toBeNull()
  })

  it('lets a network failure through as the browser error', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => { throw new TypeError('Failed to fetch') }))
    await expect(apiRequest('/x')).rejects.toBeInstanceOf(TypeError)
  })
})

describe('helpers', () => {
  it('builds list paths with only the given keys, in order', () => {
    expect(listPath('companies')).toBe('/companies')
    expect(listPath('companies', ' a b ')).toBe('/companies?search=%20a%20b%20')
    expect(listPath('deals', '', 10)).toBe('/deals?limit=10')
    expect(listPath('deals', 'x', 10, 20)).toBe('/deals?search=x&limit=10&offset=20')
    expect(listPath('deals', '', 0, 20)).toBe('/deals?offset=20')
  })

  it('encodes each part of an upload path and keeps its folders', () => {
    expect(uploadUrl('logos/1-abc.png')).toBe('/uploads/logos/1-abc.png')
    expect(uploadUrl('logos/a b#?.png')).toBe('/uploads/logos/a%20b%23%3F.png')
  })

  it('posts the default switch with {"value"}', async () => {
    const fetchMock = reply(200, '{"code":0,"data":{"default_id":3}}')
    vi.stubGlobal('fetch', fetchMock)
    await setResourceDefault('companies', 3, true)
    expect(fetchMock.mock.calls[0]![0]).toBe('/api/companies/3/set-default')
    expect(fetchMock.mock.calls[0]![1]!.body).toBe('{"value":true}')
  })

  it('shows the server message of an ApiError, else the fallback', () => {
    expect(failureText(new ApiError(400, '名称不能为空'), '保存失败')).toBe('名称不能为空')
    expect(failureText(new TypeError('Failed to fetch'), '保存失败')).toBe('保存失败')
    expect(failureText('x', '保存失败')).toBe('保存失败')
  })
})
