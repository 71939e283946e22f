import { describe, expect, it } from 'vitest'
import {
  autoStartOn, backupList, dashIfUnknown, envelopeData, lanEnabled, listedForm, passwordStateText,
  restoreConfirmText, savedText,
} from './settingsView'

describe('switches', () => {
  it.each([
    [{}, true, false],
    [{ lan_enabled: 'false', auto_start: 'true' }, false, true],
    [{ lan_enabled: 'FALSE', auto_start: 'True' }, true, false],
    [{ lan_enabled: 'true', auto_start: 'false' }, true, false],
  ])('%j', (settings, lan, auto) => {
    expect(lanEnabled(settings)).toBe(lan)
    expect(autoStartOn(settings)).toBe(auto)
  })
})

describe('password', () => {
  it('tells whether one is set', () => {
    expect(passwordStateText({ access_password: '******' })).toBe('已设置（不显示明文）')
    expect(passwordStateText({ access_password: '' })).toBe('未设置，任何人可访问')
    expect(passwordStateText({})).toBe('未设置，任何人可访问')
  })
  it('masks a saved password', () => {
    expect(listedForm({ access_password: 'secret' })).toEqual({ access_password: '******' })
    expect(listedForm({ access_password: '' })).toEqual({ access_password: '' })
  })
})

describe('savedText', () => {
  it.each([
    [{ lan_enabled: 'true' }, '设置已保存'],
    [{ access_password: '' }, '设置已保存（绑定地址/密码变更需重启生效）'],
    [{ bind_addr: '127.0.0.1' }, '设置已保存（绑定地址/密码变更需重启生效）'],
  ])('%j', (saved, text) => expect(savedText(saved)).toBe(text))
})

describe('backups and plain fetches', () => {
  it('words the restore question', () => {
    expect(restoreConfirmText('backup-1')).toBe('确认恢复到备份「backup-1」？当前数据会先自动备份，恢复后需重启软件。')
  })
  it('keeps only named entries', () => {
    expect(backupList([{ name: 'a', valid: true }, { valid: false }, null])).toEqual([{ name: 'a', valid: true }])
    expect(backupList(null)).toEqual([])
  })
  it('unwraps a successful envelope only', () => {
    expect(envelopeData({ code: 0, data: { port: 1 } })).toEqual({ port: 1 })
    expect(envelopeData({ code: 500, data: { port: 1 } })).toBeNull()
    expect(envelopeData('x')).toBeNull()
  })
  it('shows a dash until known', () => {
    expect(dashIfUnknown(undefined)).toBe('—')
    expect(dashIfUnknown(17890)).toBe('17890')
  })
})
