// Zoom of the preview sheet: steps of 0.1 between 50 % and 150 %.

const MIN_ZOOM = 0.5
const MAX_ZOOM = 1.5
const STEP = 0.1

function oneDecimal(value: number): number {
  return Math.round(value * 10) / 10
}

export function zoomOut(factor: number): number {
  return oneDecimal(Math.max(MIN_ZOOM, factor - STEP))
}

export function zoomIn(factor: number): number {
  return oneDecimal(Math.min(MAX_ZOOM, factor + STEP))
}

export function zoomPercent(factor: number): string {
  return `${Math.round(factor * 100)}%`
}
