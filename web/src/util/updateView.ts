// What the update section shows: sizes, the check's message, the package rows and the
// download's progress and outcome.
export type PackageKind = 'green' | 'setup'
export const PACKAGE_KINDS: PackageKind[] = ['green', 'setup']
export const PACKAGE_LABELS: Record<PackageKind, string> = { green: '绿色版', setup: '安装版' }
export const POLL_INTERVAL_MS = 250

export interface UpdateCheckResult {
  current_version: string
  latest_version: string
  has_update: boolean
  force: boolean
  released_at: string
  changelog: string
  packages: unknown
}

export interface DownloadProgress {
  package: string
  status: string
  message: string
  downloaded: number
  total: number
  percent: number
}

export interface DownloadResult {
  package: string
  path: string
  size: number
  sha256: string
  verified: boolean
}

const KIB = 1024
const MIB = 1048576
const UNREACHABLE = '暂无法连接更新服务，请检查网络或服务地址后重试。'

export function sizeText(bytes: unknown): string {
  const n = typeof bytes === 'number' && Number.isFinite(bytes) ? bytes : 0
  if (n <= 0) return '0 KB'
  if (n >= MIB) return `${(n / MIB).toFixed(1)} MB`
  return `${Math.round(n / KIB)} KB`
}

export function checkSuccessText(result: UpdateCheckResult): string {
  return result.has_update ? `发现新版本 ${result.latest_version}` : `当前已是最新版本（${result.current_version}）`
}

// A service that cannot be reached gets one friendly text instead of the server's.
export function checkFailureText(message: string): string {
  if (message.includes('NETWORK_ERROR') || message.includes('无法连接')) return UNREACHABLE
  return message || '检查失败'
}

export interface PackageRow {
  kind: PackageKind
  label: string
  offered: boolean
  note: string // "未提供", "已下载", the size or "可下载"
}

function packageEntry(packages: unknown, kind: PackageKind): Record<string, unknown> | null {
  if (packages === null || typeof packages !== 'object' || Array.isArray(packages)) return null
  const entry = (packages as Record<string, unknown>)[kind]
  return entry !== null && typeof entry === 'object' ? (entry as Record<string, unknown>) : null
}

export function packageRows(result: UpdateCheckResult, downloaded: ReadonlySet<string>): PackageRow[] {
  return PACKAGE_KINDS.map((kind) => {
    const entry = packageEntry(result.packages, kind)
    const label = PACKAGE_LABELS[kind]
    if (!entry) return { kind, label, offered: false, note: '未提供' }
    let note = '可下载'
    if (downloaded.has(kind)) note = '已下载'
    else if (typeof entry.size === 'number' && Number.isFinite(entry.size)) note = sizeText(entry.size)
    return { kind, label, offered: true, note }
  })
}

export function startingProgress(kind: PackageKind): DownloadProgress {
  return { package: kind, status: 'downloading', message: '', downloaded: 0, total: 0, percent: 0 }
}

export function finishedProgress(kind: PackageKind, size: number): DownloadProgress {
  return { package: kind, status: 'done', message: '下载完成', downloaded: size, total: size, percent: 100 }
}

// The bar never reaches past its track, whatever the server counts.
export function barWidth(percent: unknown): number {
  const n = typeof percent === 'number' && Number.isFinite(percent) ? percent : 0
  return Math.min(100, Math.max(0, n))
}

export function progressText(p: DownloadProgress): string {
  const base = `${p.percent}% · ${sizeText(p.downloaded)} / ${sizeText(p.total)} `
  return p.message ? `${base} · ${p.message}` : base
}

export function downloadingText(kind: PackageKind): string {
  return `正在下载${PACKAGE_LABELS[kind]}更新包…`
}

export function downloadDoneText(result: DownloadResult): string {
  return `下载完成（${sizeText(result.size)}${result.verified ? '，校验通过' : ''}），正在自动更新…`
}

export function downloadFailureText(message: string, last: DownloadProgress | undefined): string {
  const base = message || '下载失败'
  return last?.status === 'error' && last.message ? `${base}：${last.message}` : base
}
