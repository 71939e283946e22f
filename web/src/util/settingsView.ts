// Reading the settings object for the switches and the password line, and the page's texts
// built from data.
export type SettingsMap = Record<string, unknown>

export function lanEnabled(settings: SettingsMap): boolean {
  return settings.lan_enabled !== 'false'
}

export function autoStartOn(settings: SettingsMap): boolean {
  return settings.auto_start === 'true'
}

export function passwordIsSet(settings: SettingsMap): boolean {
  return typeof settings.access_password === 'string' && settings.access_password !== ''
}

export function passwordStateText(settings: SettingsMap): string {
  return passwordIsSet(settings) ? '已设置（不显示明文）' : '未设置，任何人可访问'
}

const RESTART_KEYS = ['bind_addr', 'access_password']

export function savedText(saved: Record<string, string>): string {
  const needsRestart = RESTART_KEYS.some((k) => k in saved)
  return needsRestart ? '设置已保存（绑定地址/密码变更需重启生效）' : '设置已保存'
}

// The saved pairs as the list would show them: a password never in the clear.
export function listedForm(saved: Record<string, string>): Record<string, string> {
  const shown = { ...saved }
  if (typeof shown.access_password === 'string' && shown.access_password !== '') shown.access_password = '******'
  return shown
}

export function settingsMap(value: unknown): SettingsMap {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as SettingsMap) : {}
}

export function restoreConfirmText(name: string): string {
  return `确认恢复到备份「${name}」？当前数据会先自动备份，恢复后需重启软件。`
}

export interface BackupEntry {
  name: string
  valid: boolean
}

export function backupList(value: unknown): BackupEntry[] {
  if (!Array.isArray(value)) return []
  return value.filter((b): b is BackupEntry => b !== null && typeof b === 'object' && typeof b.name === 'string')
}

// The data of an envelope fetched without the request layer (public routes), or null.
export function envelopeData(value: unknown): Record<string, unknown> | null {
  if (value === null || typeof value !== 'object') return null
  const envelope = value as { code?: unknown; data?: unknown }
  if (envelope.code !== 0 || envelope.data === null || typeof envelope.data !== 'object') return null
  return envelope.data as Record<string, unknown>
}

export function dashIfUnknown(value: unknown): string {
  return value === undefined || value === null || value === '' ? '—' : String(value)
}
