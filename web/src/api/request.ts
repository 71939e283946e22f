// The one road of every page to the JSON API: the envelope is unwrapped here and every
// failure becomes an ApiError.
import { readToken, removeToken } from './token'

export class ApiError extends Error {
  readonly code: number

  constructor(code: number, message: string) {
    super(message)
    this.name = 'ApiError'
    this.code = code
  }
}

interface Envelope {
  code?: unknown
  message?: unknown
  data?: unknown
}

function asEnvelope(value: unknown): Envelope {
  return value !== null && typeof value === 'object' ? (value as Envelope) : {}
}

export async function apiRequest<T = unknown>(path: string, options: RequestInit = {}): Promise<T> {
  const isForm = typeof FormData !== 'undefined' && options.body instanceof FormData
  // Later entries override earlier ones; the browser sets the multipart type itself.
  const headers = new Headers()
  if (!isForm) headers.set('Content-Type', 'application/json')
  const token = readToken()
  if (token) headers.set('Authorization', `Bearer ${token}`)
  new Headers(options.headers).forEach((value, name) => headers.set(name, value))

  // A failure of the network itself reaches the caller as the browser's own error.
  const response = await fetch(`/api${path}`, { ...options, headers })
  const status = response.status

  let parsed: unknown
  try {
    parsed = await response.json()
  } catch {
    throw new ApiError(status, `服务返回异常 (HTTP ${status})`)
  }
  if (status === 401) {
    removeToken()
    throw new ApiError(401, '需要登录')
  }
  const envelope = asEnvelope(parsed)
  if (!response.ok || envelope.code !== 0) {
    const code = typeof envelope.code === 'number' ? envelope.code : status
    const message =
      typeof envelope.message === 'string' && envelope.message !== ''
        ? envelope.message
        : `请求失败 (HTTP ${status})`
    throw new ApiError(code, message)
  }
  return envelope.data as T
}

// The text a page shows for a failure: the server's message when the reply carried one,
// else the page's own fallback (a dead network included).
export function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError && error.message ? error.message : fallback
}

export function segment(value: string | number): string {
  return encodeURIComponent(String(value))
}

// The address of a stored upload: the relative path keeps its folders, each part encoded.
export function uploadUrl(path: string): string {
  return '/uploads/' + path.split('/').map(encodeURIComponent).join('/')
}

export function listPath(resource: string, search = '', limit = 0, offset = 0): string {
  const parts: string[] = []
  if (search !== '') parts.push(`search=${encodeURIComponent(search)}`)
  if (limit !== 0) parts.push(`limit=${limit}`)
  if (offset !== 0) parts.push(`offset=${offset}`)
  return `/${resource}` + (parts.length ? `?${parts.join('&')}` : '')
}

export function listResource<T = unknown>(resource: string, search = '', limit = 0, offset = 0) {
  return apiRequest<T[]>(listPath(resource, search, limit, offset))
}

export function getResource<T = unknown>(resource: string, id: string | number) {
  return apiRequest<T>(`/${resource}/${segment(id)}`)
}

export function createResource<T = unknown>(resource: string, body: unknown) {
  return apiRequest<T>(`/${resource}`, { method: 'POST', body: JSON.stringify(body) })
}

export function updateResource<T = unknown>(resource: string, id: string | number, body: unknown) {
  return apiRequest<T>(`/${resource}/${segment(id)}`, { method: 'PUT', body: JSON.stringify(body) })
}

export function deleteResource<T = unknown>(resource: string, id: string | number) {
  return apiRequest<T>(`/${resource}/${segment(id)}`, { method: 'DELETE' })
}

export function setResourceDefault<T = unknown>(resource: string, id: string | number, value: boolean) {
  return apiRequest<T>(`/${resource}/${segment(id)}/set-default`, {
    method: 'POST',
    body: JSON.stringify({ value }),
  })
}
