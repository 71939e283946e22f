import { describe, expect, it } from 'vitest'
import { defaultSelection, dragTo, fitImage, normaliseSelection, selectionSourceSize, sourceRect, startDrag, wholeSelection } from './cropStage'

describe('fitImage', () => {
  it('scales down wide images and centres them', () => {
    const fit = fitImage(1040, 360)
    expect(fit.scale).toBe(0.5)
    expect([fit.width, fit.height]).toEqual([520, 180])
    expect([fit.offsetX, fit.offsetY]).toEqual([0, 90])
  })
  it('enlarges small images', () => {
    const fit = fitImage(100, 100)
    expect(fit.scale).toBe(3.6)
    expect(fit.offsetX).toBeCloseTo(80)
  })
})

describe('selection', () => {
  const W = 500
  const H = 300
  it('starts 12 % inside the image', () => {
    const sel = defaultSelection(W, H)
    expect(sel.x).toBeCloseTo(60)
    expect(sel.y).toBeCloseTo(36)
    expect(sel.w).toBeCloseTo(380)
    expect(sel.h).toBeCloseTo(228)
  })
  it('draws a new selection with the pointer kept on the image', () => {
    const { drag, sel } = startDrag(defaultSelection(W, H), 10, 10, null, W, H)
    expect(drag.mode).toBe('new')
    expect(sel).toEqual({ x: 10, y: 10, w: 0, h: 0 })
    expect(dragTo(drag, 600, -20, W, H)).toEqual({ x: 10, y: 0, w: 490, h: 10 })
  })
  it('moves within the image', () => {
    const start = { x: 100, y: 100, w: 100, h: 100 }
    const { drag } = startDrag(start, 150, 150, null, W, H)
    expect(drag.mode).toBe('move')
    expect(dragTo(drag, 1000, 1000, W, H)).toEqual({ x: 400, y: 200, w: 100, h: 100 })
    expect(dragTo(drag, 120, 130, W, H)).toEqual({ x: 70, y: 80, w: 100, h: 100 })
  })
  it('resizes with edges kept 8 pixels apart', () => {
    const start = { x: 100, y: 100, w: 100, h: 100 }
    const { drag } = startDrag(start, 0, 0, 'se', W, H)
    expect(dragTo(drag, 50, 50, W, H)).toEqual({ x: 100, y: 100, w: 8, h: 8 })
    const west = startDrag(start, 0, 0, 'w', W, H).drag
    expect(dragTo(west, -30, 0, W, H)).toEqual({ x: 0, y: 100, w: 200, h: 100 })
  })
  it('normalises on release', () => {
    expect(normaliseSelection({ x: 498, y: -3, w: 0, h: 2 }, W, H)).toEqual({ x: 492, y: 0, w: 8, h: 8 })
    expect(normaliseSelection({ x: 10, y: 10, w: 900, h: 900 }, W, H)).toEqual({ x: 10, y: 10, w: 490, h: 290 })
  })
})

describe('source rectangle', () => {
  it('runs to the right edge of the image', () => {
    const fit = fitImage(1000, 600)
    const sel = { x: 100, y: 0, w: fit.width - 100, h: 50 }
    const rect = sourceRect(sel, fit.scale, 1000, 600)
    expect(rect.w).toBe(1000 - rect.x)
  })
  it('shows the selected size in source pixels', () => {
    const fit = fitImage(1040, 720)
    expect(selectionSourceSize(wholeSelection(fit.width, fit.height), fit.scale)).toEqual({ w: 1040, h: 720 })
    expect(selectionSourceSize({ x: 0, y: 0, w: 0.1, h: 0 }, fit.scale)).toEqual({ w: 1, h: 1 })
  })
})
