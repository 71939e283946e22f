// The generic record form: descriptors of columns and fields, the form's values and its check.
export interface ColumnDef {
  key: string
  label: string
  width?: string
  image?: boolean
  mono?: boolean
  bool?: boolean
  toggle?: boolean
}

export interface FieldDef {
  key: string
  label: string
  type?: string // "textarea", "checkbox", "number"; anything else is a one-line text
  required?: boolean
  placeholder?: string
  hint?: string
}

export type FormValue = string | number | boolean | null
export type FormValues = Record<string, FormValue>

export function shownFields(fields: FieldDef[], columns: ColumnDef[]): FieldDef[] {
  const toggles = new Set(columns.filter((c) => c.toggle).map((c) => c.key))
  return fields.filter((f) => !toggles.has(f.key))
}

function emptyValue(field: FieldDef): FormValue {
  if (field.type === 'checkbox') return false
  if (field.type === 'number') return 0
  return ''
}

export function newFormValues(fields: FieldDef[]): FormValues {
  return Object.fromEntries(fields.map((f) => [f.key, emptyValue(f)]))
}

export function editFormValues(fields: FieldDef[], row: Record<string, unknown>): FormValues {
  return Object.fromEntries(
    fields.map((f) => {
      const v = row[f.key]
      return [f.key, v === null || v === undefined ? emptyValue(f) : (v as FormValue)]
    }),
  )
}

// The first required field holding empty text or null; blanks alone pass.
export function requiredProblem(fields: FieldDef[], values: FormValues): string | null {
  for (const f of fields) {
    if (!f.required) continue
    const v = values[f.key]
    if (v === '' || v === null || v === undefined) return `请填写「${f.label}」`
  }
  return null
}

// The body sent on save: number fields stay numbers (an emptied number input counts 0).
export function formBody(fields: FieldDef[], values: FormValues): FormValues {
  return Object.fromEntries(
    fields.map((f) => {
      const v = values[f.key] ?? null
      if (f.type === 'number') return [f.key, typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0]
      return [f.key, v]
    }),
  )
}

// After a default switch: 1 for the row the reply names, 0 for every other row.
export function markDefault<T extends { id: number }>(rows: T[], key: string, defaultId: unknown): void {
  for (const row of rows) (row as Record<string, unknown>)[key] = row.id === defaultId ? 1 : 0
}

export function importToast(imported: number, skipped: number): string {
  return `成功导入 ${imported} 条` + (skipped !== 0 ? `，跳过 ${skipped} 条` : '')
}
