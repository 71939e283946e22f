// Starts the built executable for a browser test: a copy in a temporary folder (its data
// folder lands beside it), a free loopback port, a fake xdg-open first on PATH that records
// what the program would have opened.
import { spawn, execFileSync } from 'node:child_process'
import { copyFileSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, chmodSync, existsSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const here = dirname(fileURLToPath(import.meta.url))
export const repoRoot = resolve(here, '..', '..')

// The executable under test: ZENTAVORO_EXE, else the sanitizer build of `make test`.
export function executablePath() {
  return process.env.ZENTAVORO_EXE || join(repoRoot, 'build-asan', 'zentavoro')
}

export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer()
    server.unref()
    server.on('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolvePort(port))
    })
  })
}

async function waitForHealth(baseUrl, child, output) {
  const deadline = Date.now() + 30_000
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`the program ended early:\n${output.join('')}`)
    try {
      const res = await fetch(`${baseUrl}/api/health`)
      if (res.ok) return
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`the program did not answer in time:\n${output.join('')}`)
}

export class RunningApp {
  constructor({ dir, port, child, output }) {
    this.dir = dir
    this.port = port
    this.child = child
    this.output = output
    this.baseUrl = `http://127.0.0.1:${port}`
    this.dataDir = join(dir, 'data')
    this.dbPath = join(this.dataDir, 'corvath.db')
    this.openedLog = join(dir, 'opened.log')
  }

  url(path = '/') {
    return this.baseUrl + path
  }

  // One HTTP exchange; `json` is the parsed body or null when it is not JSON.
  async request(method, path, { body, headers = {}, token } = {}) {
    const h = { ...headers }
    let payload = body
    if (body !== undefined && !(body instanceof FormData) && typeof body !== 'string') {
      payload = JSON.stringify(body)
      h['Content-Type'] ??= 'application/json'
    }
    if (token) h.Authorization = `Bearer ${token}`
    const res = await fetch(this.baseUrl + path, { method, headers: h, body: payload })
    const text = await res.text()
    let json = null
    try {
      json = JSON.parse(text)
    } catch {
      json = null
    }
    return { status: res.status, headers: res.headers, text, json }
  }

  // The envelope's data of an API call that must succeed ("/api" is prefixed).
  async api(method, path, body, token) {
    const res = await this.request(method, `/api${path}`, { body, token })
    if (res.status !== 200 || res.json?.code !== 0)
      throw new Error(`${method} /api${path}: ${res.status} ${res.text}`)
    return res.json.data
  }

  create(resource, body, token) {
    return this.api('POST', `/${resource}`, body, token)
  }

  list(resource, token) {
    return this.api('GET', `/${resource}`, undefined, token)
  }

  // An access password written straight into the settings table, as an older version stored it.
  setPassword(password) {
    const quoted = `'${password.replaceAll("'", "''")}'`
    execFileSync('sqlite3', [this.dbPath, `UPDATE settings SET value = ${quoted} WHERE key = 'access_password'`])
  }

  // Text of the standard output and error so far (for failure messages).
  log() {
    return this.output.join('')
  }

  async stop() {
    if (this.child.exitCode === null) {
      const ended = new Promise((r) => this.child.once('exit', r))
      this.child.kill('SIGTERM')
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000)
      await ended
      clearTimeout(timer)
    }
    rmSync(this.dir, { recursive: true, force: true })
  }
}

export async function startApp({ env = {} } = {}) {
  const exe = executablePath()
  if (!existsSync(exe)) throw new Error(`no executable at ${exe}; build it first`)
  const dir = mkdtempSync(join(tmpdir(), 'zentavoro-e2e-'))
  const bin = join(dir, 'bin')
  mkdirSync(bin)
  const opener = join(bin, 'xdg-open')
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${join(dir, 'opened.log')}'\n`)
  chmodSync(opener, 0o755)
  const target = join(dir, 'zentavoro')
  copyFileSync(exe, target)
  chmodSync(target, 0o755)

  const port = await freePort()
  const childEnv = { ...process.env, ...env }
  delete childEnv.DISPLAY
  delete childEnv.WAYLAND_DISPLAY
  Object.assign(childEnv, {
    PATH: `${bin}:${process.env.PATH}`,
    ZENTAVORO_PORT: String(port),
    NO_COLOR: '1',
    ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
  })
  const child = spawn(target, [], { cwd: dir, env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] })
  const output = []
  child.stdout.on('data', (d) => output.push(String(d)))
  child.stderr.on('data', (d) => output.push(String(d)))
  const app = new RunningApp({ dir, port, child, output })
  try {
    await waitForHealth(app.baseUrl, child, output)
  } catch (e) {
    await app.stop()
    throw e
  }
  return app
}

export function openedUrls(app) {
  return existsSync(app.openedLog) ? readFileSync(app.openedLog, 'utf8').split('\n').filter(Boolean) : []
}
