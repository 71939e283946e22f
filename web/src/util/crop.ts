// Arithmetic of the crop stage: the image fitted into a fixed stage and a free selection on
// it, in stage pixels relative to the image's top-left corner.
export const STAGE_WIDTH = 520
export const STAGE_HEIGHT = 360
export const MIN_SIDE = 8
export const MAX_IMAGE_BYTES = 10 * 1024 * 1024

export interface Rect {
  x: number
  y: number
  w: number
  h: number
}

export interface Point {
  x: number
  y: number
}

export interface Fit {
  scale: number
  offsetX: number
  offsetY: number
  width: number // displayed size
  height: number
}

export type Handle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w'
export const HANDLES: Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']

export type Drag =
  | { kind: 'new'; start: Point }
  | { kind: 'move'; start: Point; rect: Rect }
  | { kind: 'resize'; handle: Handle; rect: Rect }

// Scaled to fit (small images are enlarged) and centred.
export function fitImage(naturalWidth: number, naturalHeight: number, stageW = STAGE_WIDTH, stageH = STAGE_HEIGHT): Fit {
  const scale = Math.min(stageW / naturalWidth, stageH / naturalHeight)
  const width = naturalWidth * scale
  const height = naturalHeight * scale
  return { scale, offsetX: (stageW - width) / 2, offsetY: (stageH - height) / 2, width, height }
}

export function initialSelection(width: number, height: number): Rect {
  return { x: 0.12 * width, y: 0.12 * height, w: 0.76 * width, h: 0.76 * height }
}

export function wholeImage(width: number, height: number): Rect {
  return { x: 0, y: 0, w: width, h: height }
}

// Output pixels of a selection: each side max(1, round(side / scale)).
export function outputSize(selection: Rect, scale: number): { w: number; h: number } {
  return { w: Math.max(1, Math.round(selection.w / scale)), h: Math.max(1, Math.round(selection.h / scale)) }
}

// The selection in the image's own pixels (not rounded).
export function sourceRect(selection: Rect, scale: number): Rect {
  return { x: selection.x / scale, y: selection.y / scale, w: selection.w / scale, h: selection.h / scale }
}

export function clampPoint(p: Point, width: number, height: number): Point {
  return { x: Math.min(Math.max(p.x, 0), width), y: Math.min(Math.max(p.y, 0), height) }
}

// Where a press starts: a handle (within `reach` pixels), inside the selection, or elsewhere.
export function handlePoints(r: Rect): Record<Handle, Point> {
  const cx = r.x + r.w / 2
  const cy = r.y + r.h / 2
  return {
    nw: { x: r.x, y: r.y }, n: { x: cx, y: r.y }, ne: { x: r.x + r.w, y: r.y }, e: { x: r.x + r.w, y: cy },
    se: { x: r.x + r.w, y: r.y + r.h }, s: { x: cx, y: r.y + r.h }, sw: { x: r.x, y: r.y + r.h }, w: { x: r.x, y: cy },
  }
}

export function startDrag(p: Point, selection: Rect, handle: Handle | null): Drag {
  if (handle) return { kind: 'resize', handle, rect: { ...selection } }
  const inside = p.x >= selection.x && p.x <= selection.x + selection.w && p.y >= selection.y && p.y <= selection.y + selection.h
  if (inside) return { kind: 'move', start: p, rect: { ...selection } }
  return { kind: 'new', start: p }
}

// The selection while the pointer is at `pointer` (already in stage pixels).
export function dragTo(drag: Drag, pointer: Point, width: number, height: number): Rect {
  const p = clampPoint(pointer, width, height)
  if (drag.kind === 'new') {
    return {
      x: Math.min(drag.start.x, p.x),
      y: Math.min(drag.start.y, p.y),
      w: Math.abs(p.x - drag.start.x),
      h: Math.abs(p.y - drag.start.y),
    }
  }
  if (drag.kind === 'move') {
    const r = drag.rect
    const x = Math.min(Math.max(r.x + (p.x - drag.start.x), 0), width - r.w)
    const y = Math.min(Math.max(r.y + (p.y - drag.start.y), 0), height - r.h)
    return { x, y, w: r.w, h: r.h }
  }
  const r = drag.rect
  let west = r.x
  let east = r.x + r.w
  let north = r.y
  let south = r.y + r.h
  if (drag.handle.includes('w')) west = Math.min(p.x, east - MIN_SIDE)
  if (drag.handle.includes('e')) east = Math.max(p.x, west + MIN_SIDE)
  if (drag.handle.includes('n')) north = Math.min(p.y, south - MIN_SIDE)
  if (drag.handle.includes('s')) south = Math.max(p.y, north + MIN_SIDE)
  west = Math.max(0, west)
  north = Math.max(0, north)
  east = Math.min(width, east)
  south = Math.min(height, south)
  return { x: west, y: north, w: east - west, h: south - north }
}

// On release: at least 8 pixels each way and inside the image.
export function normalise(r: Rect, width: number, height: number): Rect {
  const x = Math.min(Math.max(r.x, 0), Math.max(0, width - MIN_SIDE))
  const y = Math.min(Math.max(r.y, 0), Math.max(0, height - MIN_SIDE))
  const w = Math.min(Math.max(r.w, MIN_SIDE), width - x)
  const h = Math.min(Math.max(r.h, MIN_SIDE), height - y)
  return { x, y, w, h }
}

// Local checks on a chosen image file before anything is read; null when it may go on.
export function imageFileProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return '请选择图片文件'
  if (file.size > MAX_IMAGE_BYTES) return '图片不能超过 10MB'
  return null
}
