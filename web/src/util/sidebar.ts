// Geometry of the side navigation: width limits while dragging and the collapsed flyout.
export const SIDEBAR_MIN = 180
export const SIDEBAR_MAX = 280
export const SIDEBAR_DEFAULT = 220
export const SIDEBAR_COLLAPSED = 64

export function isSidebarWidth(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= SIDEBAR_MIN && value <= SIDEBAR_MAX
}

export function dragWidth(startWidth: number, startX: number, pointerX: number): number {
  return Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, startWidth + (pointerX - startX)))
}

// Top of the flyout beside a group head: 8 px above the head, kept 8 px inside the window.
export function flyoutTop(headTop: number, itemCount: number, windowHeight: number): number {
  const height = 42 + 34 * itemCount
  let top = headTop - 8
  if (top + height > windowHeight - 8) top = windowHeight - 8 - height
  return Math.max(8, top)
}

// Cyclic keyboard selection through a list; -1 means nothing is selected.
export function moveSelection(current: number, count: number, step: 1 | -1): number {
  if (count === 0) return -1
  if (current < 0) return step === 1 ? 0 : count - 1
  return (current + step + count) % count
}
