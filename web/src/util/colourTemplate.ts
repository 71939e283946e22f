// Which colour template the sheets use and the two colours it gives their table heads.
export const TEMPLATE_KEY = 'corvath.template'
export const DEFAULT_TEMPLATE_ID = 1
const FALLBACK_HEADER_TEXT = '#ffffff'

export interface ColourTemplate {
  id: number
  name: string
  primary_color?: unknown
  config?: unknown
}

export interface HeaderColours {
  bg: string
  text: string
}

// The stored id: a whole positive number written in decimal; anything else (missing, damaged)
// counts as the default.
export function parseTemplateId(text: string | null): number {
  if (text === null) return DEFAULT_TEMPLATE_ID
  const trimmed = text.trim()
  if (!/^\d{1,15}$/.test(trimmed)) return DEFAULT_TEMPLATE_ID
  const id = Number(trimmed)
  return id > 0 ? id : DEFAULT_TEMPLATE_ID
}

// The template with the stored id, else the first one; none for an empty list.
export function pickTemplate<T extends ColourTemplate>(templates: T[], id: number): T | undefined {
  return templates.find((t) => t.id === id) ?? templates[0]
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

// A template without a usable config falls back to its primary colour and white text.
export function headerColours(template: ColourTemplate): HeaderColours {
  const config = template.config !== null && typeof template.config === 'object' ? (template.config as Record<string, unknown>) : {}
  return {
    bg: text(config.header_bg) || text(template.primary_color),
    text: text(config.header_text) || FALLBACK_HEADER_TEXT,
  }
}

// Only rows of the right shape are offered as cards.
export function templateList(value: unknown): ColourTemplate[] {
  if (!Array.isArray(value)) return []
  return value.filter(
    (t): t is ColourTemplate => t !== null && typeof t === 'object' && typeof (t as ColourTemplate).id === 'number',
  )
}
