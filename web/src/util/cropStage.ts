// Geometry of the crop stage: fitting the image, dragging the selection, and the source
// rectangle sent to the server. Stage positions are relative to the displayed image.

export const STAGE_WIDTH = 520
export const STAGE_HEIGHT = 360
const MIN_EDGE_GAP = 8
const DEFAULT_INSET = 0.12

export interface Rect {
  x: number
  y: number
  w: number
  h: number
}

export interface StageFit {
  scale: number
  offsetX: number
  offsetY: number
  /** Displayed size of the image. */
  width: number
  height: number
}

/** Scale (small images are enlarged) and centring of an image on the stage. */
export function fitImage(naturalWidth: number, naturalHeight: number): StageFit {
  const scale = Math.min(STAGE_WIDTH / naturalWidth, STAGE_HEIGHT / naturalHeight)
  const width = naturalWidth * scale
  const height = naturalHeight * scale
  return { scale, offsetX: (STAGE_WIDTH - width) / 2, offsetY: (STAGE_HEIGHT - height) / 2, width, height }
}

export function defaultSelection(width: number, height: number): Rect {
  return { x: width * DEFAULT_INSET, y: height * DEFAULT_INSET, w: width * (1 - 2 * DEFAULT_INSET), h: height * (1 - 2 * DEFAULT_INSET) }
}

export function wholeSelection(width: number, height: number): Rect {
  return { x: 0, y: 0, w: width, h: height }
}

export type Handle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w'
export const HANDLES: readonly Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']

export type Drag =
  | { mode: 'new'; startX: number; startY: number }
  | { mode: 'move'; grabX: number; grabY: number; start: Rect }
  | { mode: 'resize'; handle: Handle; start: Rect }

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value))
}

/** Where a handle of the selection is drawn. */
export function handlePoint(sel: Rect, handle: Handle): { x: number; y: number } {
  const x = handle.includes('w') ? sel.x : handle.includes('e') ? sel.x + sel.w : sel.x + sel.w / 2
  const y = handle.includes('n') ? sel.y : handle.includes('s') ? sel.y + sel.h : sel.y + sel.h / 2
  return { x, y }
}

/** A press: on a handle resizes, inside the selection moves, elsewhere starts a new selection. */
export function startDrag(sel: Rect, px: number, py: number, handle: Handle | null, width: number, height: number): { drag: Drag; sel: Rect } {
  if (handle) return { drag: { mode: 'resize', handle, start: { ...sel } }, sel }
  const x = clamp(px, 0, width)
  const y = clamp(py, 0, height)
  if (x >= sel.x && x <= sel.x + sel.w && y >= sel.y && y <= sel.y + sel.h) {
    return { drag: { mode: 'move', grabX: x, grabY: y, start: { ...sel } }, sel }
  }
  return { drag: { mode: 'new', startX: x, startY: y }, sel: { x, y, w: 0, h: 0 } }
}

/** The selection while the pointer moves; the pointer is first kept on the displayed image. */
export function dragTo(drag: Drag, px: number, py: number, width: number, height: number): Rect {
  const x = clamp(px, 0, width)
  const y = clamp(py, 0, height)
  if (drag.mode === 'new') {
    return { x: Math.min(drag.startX, x), y: Math.min(drag.startY, y), w: Math.abs(x - drag.startX), h: Math.abs(y - drag.startY) }
  }
  if (drag.mode === 'move') {
    const { start } = drag
    return {
      x: clamp(start.x + x - drag.grabX, 0, Math.max(0, width - start.w)),
      y: clamp(start.y + y - drag.grabY, 0, Math.max(0, height - start.h)),
      w: start.w,
      h: start.h,
    }
  }
  const { start, handle } = drag
  let west = start.x
  let east = start.x + start.w
  let north = start.y
  let south = start.y + start.h
  if (handle.includes('w')) west = Math.min(x, east - MIN_EDGE_GAP)
  if (handle.includes('e')) east = Math.max(x, west + MIN_EDGE_GAP)
  if (handle.includes('n')) north = Math.min(y, south - MIN_EDGE_GAP)
  if (handle.includes('s')) south = Math.max(y, north + MIN_EDGE_GAP)
  west = clamp(west, 0, width)
  east = clamp(east, 0, width)
  north = clamp(north, 0, height)
  south = clamp(south, 0, height)
  return { x: west, y: north, w: east - west, h: south - north }
}

/** The rectangle on release: at least 8 pixels each way and inside the image. */
export function normaliseSelection(sel: Rect, width: number, height: number): Rect {
  const x = clamp(sel.x, 0, Math.max(0, width - MIN_EDGE_GAP))
  const y = clamp(sel.y, 0, Math.max(0, height - MIN_EDGE_GAP))
  return {
    x,
    y,
    w: clamp(sel.w, MIN_EDGE_GAP, Math.max(MIN_EDGE_GAP, width - x)),
    h: clamp(sel.h, MIN_EDGE_GAP, Math.max(MIN_EDGE_GAP, height - y)),
  }
}

/** Size of the selection in source pixels, as the dialog shows it. */
export function selectionSourceSize(sel: Rect, scale: number): { w: number; h: number } {
  return { w: Math.max(1, Math.round(sel.w / scale)), h: Math.max(1, Math.round(sel.h / scale)) }
}

/** The crop rectangle in source pixels, kept inside the image; w or h may end below 1. */
export function sourceRect(sel: Rect, scale: number, naturalWidth: number, naturalHeight: number): Rect {
  const x = clamp(Math.round(sel.x / scale), 0, Math.max(0, naturalWidth - 1))
  const y = clamp(Math.round(sel.y / scale), 0, Math.max(0, naturalHeight - 1))
  const { w, h } = selectionSourceSize(sel, scale)
  return { x, y, w: Math.min(w, naturalWidth - x), h: Math.min(h, naturalHeight - y) }
}
