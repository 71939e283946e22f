// Seal kinds, the binding grid's document types and the page-side rules of the seals page.

import { outputSize, type Rect } from './crop'

export interface SealKindInfo {
  kind: string
  label: string
  spec: string
  width: number
  height: number
}

export const SEAL_KINDS: readonly SealKindInfo[] = [
  { kind: 'official', label: '公章', spec: '圆形，直径 40mm', width: 40, height: 40 },
  { kind: 'contract', label: '合同章', spec: '圆形，默认 40mm', width: 40, height: 40 },
  { kind: 'declaration', label: '报关专用章', spec: '椭圆形，长轴 50mm × 短轴 36mm', width: 50, height: 36 },
  { kind: 'customs', label: '单证业务章', spec: '长方形，50 × 30mm', width: 50, height: 30 },
  { kind: 'inspection', label: '报检专用章（旧）', spec: '圆形，直径 40mm；海关与商检合并后已少用', width: 40, height: 40 },
  { kind: 'signature', label: '手写签名', spec: '白底黑字，高 14mm', width: 40, height: 14 },
]

function kindInfo(kind: string): SealKindInfo | undefined {
  return SEAL_KINDS.find((info) => info.kind === kind)
}

export function sealKindLabel(kind: string): string {
  return kindInfo(kind)?.label ?? '其他'
}

export function sealKindSize(kind: string): { width: number; height: number } {
  const info = kindInfo(kind)
  return info ? { width: info.width, height: info.height } : { width: 40, height: 40 }
}

export function sealKindColor(kind: string): string {
  return kind === 'signature' ? '#2f6bff' : '#d0432f'
}

export const BINDING_DOC_TYPES: readonly { type: string; label: string }[] = [
  { type: 'quotation', label: '报价单' },
  { type: 'pi', label: '形式发票' },
  { type: 'ci', label: '商业发票' },
  { type: 'sc', label: '销售合同' },
  { type: 'pl', label: '装箱单' },
  { type: 'cs', label: '报关合同' },
  { type: 'cinv', label: '报关发票' },
  { type: 'cpl', label: '报关箱单' },
  { type: 'decl', label: '报关单' },
]

const COMMON_TYPES = ['quotation', 'pi', 'ci', 'sc', 'pl']

/** The seller's block: at left on the common sheets, at right on the customs sheets. */
export function sellerSlot(docType: string): 'bottom_left' | 'bottom_right' {
  return COMMON_TYPES.includes(docType) ? 'bottom_left' : 'bottom_right'
}

export interface Binding {
  doc_type: string
  seal_id: number
  slot: string
  offset_x_mm: number
  offset_y_mm: number
  opacity: number
  sort_order: number
  enabled: number
  [other: string]: unknown
}

export function isBound(bindings: readonly Binding[], docType: string, sealId: number): boolean {
  return bindings.some((b) => b.doc_type === docType && b.seal_id === sealId && Boolean(b.enabled))
}

/** The binding list after a click on one grid cell: an existing binding goes, a new one comes. */
export function toggleBinding(bindings: readonly Binding[], docType: string, sealId: number): Binding[] {
  const index = bindings.findIndex((b) => b.doc_type === docType && b.seal_id === sealId)
  if (index >= 0) return bindings.filter((_, i) => i !== index)
  return [
    ...bindings,
    {
      doc_type: docType,
      seal_id: sealId,
      slot: sellerSlot(docType),
      offset_x_mm: 0,
      offset_y_mm: 0,
      opacity: 1,
      sort_order: 0,
      enabled: 1,
    },
  ]
}

/** The crop rectangle sent to the server: whole source pixels kept inside the image; w or h may end below 1. */
export function cropRequestRect(selection: Rect, scale: number, naturalWidth: number, naturalHeight: number): Rect {
  const x = Math.min(Math.max(Math.round(selection.x / scale), 0), Math.max(0, naturalWidth - 1))
  const y = Math.min(Math.max(Math.round(selection.y / scale), 0), Math.max(0, naturalHeight - 1))
  const size = outputSize(selection, scale)
  return { x, y, w: Math.min(size.w, naturalWidth - x), h: Math.min(size.h, naturalHeight - y) }
}

export const MIN_PRINT_MM = 4
export const MAX_PRINT_MM = 200

/** A print size as sent to the server: a number within 4 to 200 mm; no number gives the fallback. */
export function clampPrintMm(value: unknown, fallback = 40): number {
  const n = typeof value === 'number' ? value : Number(value)
  if (value === '' || value === null || value === undefined || !Number.isFinite(n)) return fallback
  return Math.min(MAX_PRINT_MM, Math.max(MIN_PRINT_MM, n))
}

/** Stored print size of a seal, 40 mm for a side that is 0 or not a number. */
export function storedPrintMm(value: unknown): number {
  const n = Number(value)
  return Number.isFinite(n) && n !== 0 ? n : 40
}

export type ColorMode = 'original' | 'red' | 'bw'

export interface CropOptions {
  rotate: number
  remove_bg: boolean
  threshold: number
  color_mode: ColorMode
}

export function defaultCropOptions(): CropOptions {
  return { rotate: 0, remove_bg: true, threshold: 245, color_mode: 'original' }
}

/** Crop options of a re-crop, from the stored settings (a JSON text or an object; unparsable counts as empty). */
export function cropOptionsFromStored(cropJson: unknown): CropOptions {
  let stored: Record<string, unknown> = {}
  if (typeof cropJson === 'string') {
    try {
      const parsed: unknown = JSON.parse(cropJson)
      if (typeof parsed === 'object' && parsed !== null) stored = parsed as Record<string, unknown>
    } catch {
      stored = {}
    }
  } else if (typeof cropJson === 'object' && cropJson !== null) {
    stored = cropJson as Record<string, unknown>
  }
  const rotate = Number(stored.rotate)
  const threshold = Number(stored.threshold)
  const mode = stored.color_mode
  return {
    rotate: [0, 90, 180, 270].includes(rotate) ? rotate : 0,
    remove_bg: stored.remove_bg !== false,
    threshold: Number.isFinite(threshold) && threshold !== 0 ? threshold : 245,
    color_mode: mode === 'red' || mode === 'bw' || mode === 'original' ? mode : 'original',
  }
}
