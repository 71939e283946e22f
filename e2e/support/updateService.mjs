// A small update service for browser tests: a manifest and package files on a loopback port,
// each package sent whole or in slow chunks.
import { createHash } from 'node:crypto'
import { createServer } from 'node:http'
import { crc32 } from 'node:zlib'

export function sha256Hex(bytes) {
  return createHash('sha256').update(bytes).digest('hex')
}

// A ZIP archive with stored (uncompressed) entries: { name: Buffer }.
export function storedZip(entries) {
  const locals = []
  const centrals = []
  let offset = 0
  for (const [name, data] of Object.entries(entries)) {
    const nameBytes = Buffer.from(name, 'utf8')
    const crc = crc32(data)
    const local = Buffer.alloc(30)
    local.writeUInt32LE(0x04034b50, 0)
    local.writeUInt16LE(20, 4)
    local.writeUInt32LE(crc, 14)
    local.writeUInt32LE(data.length, 18)
    local.writeUInt32LE(data.length, 22)
    local.writeUInt16LE(nameBytes.length, 26)
    const central = Buffer.alloc(46)
    central.writeUInt32LE(0x02014b50, 0)
    central.writeUInt16LE(20, 4)
    central.writeUInt16LE(20, 6)
    central.writeUInt32LE(crc, 16)
    central.writeUInt32LE(data.length, 20)
    central.writeUInt32LE(data.length, 24)
    central.writeUInt16LE(nameBytes.length, 28)
    central.writeUInt32LE(offset, 42)
    locals.push(local, nameBytes, data)
    centrals.push(central, nameBytes)
    offset += local.length + nameBytes.length + data.length
  }
  const directory = Buffer.concat(centrals)
  const end = Buffer.alloc(22)
  end.writeUInt32LE(0x06054b50, 0)
  const count = Object.keys(entries).length
  end.writeUInt16LE(count, 8)
  end.writeUInt16LE(count, 10)
  end.writeUInt32LE(directory.length, 12)
  end.writeUInt32LE(offset, 16)
  return Buffer.concat([...locals, directory, end])
}

export class UpdateService {
  constructor() {
    this.files = new Map()
    this.server = createServer((req, res) => this.answer(req, res))
  }

  async start() {
    await new Promise((r) => this.server.listen(0, '127.0.0.1', r))
    this.baseUrl = `http://127.0.0.1:${this.server.address().port}`
    return this
  }

  // A file by path; `chunks` pieces sent `pauseMs` apart, with the length announced first.
  serve(path, body, { chunks = 1, pauseMs = 0 } = {}) {
    this.files.set(path, { body: Buffer.from(body), chunks, pauseMs })
  }

  // The manifest of one version with the given packages ({ green: { body, ...options } }).
  offer(version, packages, extra = {}) {
    const entries = {}
    for (const [kind, { body, size, ...options }] of Object.entries(packages)) {
      const path = `/files/${kind}`
      this.serve(path, body, options)
      entries[kind] = { url: this.baseUrl + path, sha256: sha256Hex(Buffer.from(body)), size: size ?? Buffer.from(body).length }
    }
    this.serve('/update/manifest.json', JSON.stringify({ version, packages: entries, ...extra }))
  }

  async answer(req, res) {
    const file = this.files.get(req.url)
    if (!file) {
      res.writeHead(404).end()
      return
    }
    res.writeHead(200, { 'Content-Length': file.body.length, 'Content-Type': 'application/octet-stream' })
    const step = Math.ceil(file.body.length / file.chunks)
    for (let at = 0; at < file.body.length; at += step) {
      if (at > 0 && file.pauseMs) await new Promise((r) => setTimeout(r, file.pauseMs))
      if (res.destroyed) return
      res.write(file.body.subarray(at, at + step))
    }
    res.end()
  }

  async stop() {
    this.server.closeAllConnections?.()
    await new Promise((r) => this.server.close(r))
  }
}
