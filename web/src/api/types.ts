// Shapes of the API's answers that the pages read.
export type Row = Record<string, unknown> & { id: number }

export interface Company extends Row {
  name: string
  is_default: number | boolean
  logo_path?: string | null
}

export interface DealListEntry extends Row {
  title?: string | null
  status?: string | null
  destination?: string | null
  incoterm?: string | null
  currency?: string | null
  item_count?: number | null
  total_amount?: number | null
  created_at?: string | null
}

export interface SearchHit {
  id: number
  type: string
  title: string
  subtitle: string
  route: string
}

export interface HistorySuggestion {
  value: string
  use_count: number
}
