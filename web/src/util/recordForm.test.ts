import { describe, expect, it } from 'vitest'
import { editFormValues, formBody, importToast, markDefault, newFormValues, requiredProblem, shownFields, type FieldDef } from './recordForm'

const fields: FieldDef[] = [
  { key: 'name', label: '品名', required: true },
  { key: 'note', label: '备注', type: 'textarea' },
  { key: 'unit_price', label: '单价', type: 'number' },
  { key: 'active', label: '启用', type: 'checkbox' },
  { key: 'is_default', label: '默认', type: 'checkbox' },
]

describe('record form', () => {
  it('starts empty by kind and takes row values when editing, null giving the empty value', () => {
    expect(newFormValues(fields)).toEqual({ name: '', note: '', unit_price: 0, active: false, is_default: false })
    expect(editFormValues(fields, { name: 'A', note: null, unit_price: 2.5 })).toEqual({
      name: 'A', note: '', unit_price: 2.5, active: false, is_default: false,
    })
  })

  it('hides fields that are toggle columns', () => {
    const shown = shownFields(fields, [{ key: 'is_default', label: '默认', toggle: true }])
    expect(shown.map((f) => f.key)).toEqual(['name', 'note', 'unit_price', 'active'])
  })

  it.each([
    [{ name: '' }, '请填写「品名」'],
    [{ name: null }, '请填写「品名」'],
    [{ name: '   ' }, null],
    [{ name: 'x' }, null],
  ])('required check of %o gives %s', (values, expected) => {
    expect(requiredProblem(fields, values)).toBe(expected)
  })

  it('sends numbers as numbers', () => {
    expect(formBody(fields.slice(2, 3), { unit_price: '' })).toEqual({ unit_price: 0 })
    expect(formBody(fields.slice(2, 3), { unit_price: 3 })).toEqual({ unit_price: 3 })
  })

  it('marks the default row from the reply', () => {
    const rows = [{ id: 1, is_default: 1 }, { id: 2, is_default: 0 }]
    markDefault(rows, 'is_default', 2)
    expect(rows.map((r) => r.is_default)).toEqual([0, 1])
    markDefault(rows, 'is_default', null)
    expect(rows.map((r) => r.is_default)).toEqual([0, 0])
  })

  it('words the import toast', () => {
    expect(importToast(3, 0)).toBe('成功导入 3 条')
    expect(importToast(3, 2)).toBe('成功导入 3 条，跳过 2 条')
  })
})
