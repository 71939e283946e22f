import { describe, expect, it } from 'vitest'
import { dragTo, fitImage, imageFileProblem, initialSelection, normalise, outputSize, sourceRect, startDrag } from './crop'

describe('fitting the image', () => {
  it('scales a wide image to the stage width and centres it', () => {
    const fit = fitImage(1040, 360)
    expect(fit.scale).toBe(0.5)
    expect([fit.width, fit.height, fit.offsetX, fit.offsetY]).toEqual([520, 180, 0, 90])
  })

  it('enlarges a small image', () => {
    const fit = fitImage(100, 100)
    expect(fit.scale).toBe(3.6)
    expect(fit.offsetX).toBeCloseTo(80)
    expect(fit.offsetY).toBeCloseTo(0)
  })

  it('starts with a 12 % inset and reports the output size in image pixels', () => {
    const sel = initialSelection(500, 300)
    expect(sel).toEqual({ x: 60, y: 36, w: 380, h: 228 })
    expect(outputSize(sel, 0.5)).toEqual({ w: 760, h: 456 })
    expect(outputSize({ x: 0, y: 0, w: 0.1, h: 0.1 }, 1)).toEqual({ w: 1, h: 1 })
    expect(sourceRect({ x: 10, y: 20, w: 30, h: 40 }, 0.5)).toEqual({ x: 20, y: 40, w: 60, h: 80 })
  })
})

describe('dragging', () => {
  const W = 400
  const H = 300
  const sel = { x: 100, y: 100, w: 100, h: 100 }

  it('chooses resize on a handle, move inside, a new selection elsewhere', () => {
    expect(startDrag({ x: 0, y: 0 }, sel, 'se').kind).toBe('resize')
    expect(startDrag({ x: 150, y: 150 }, sel, null).kind).toBe('move')
    expect(startDrag({ x: 10, y: 10 }, sel, null).kind).toBe('new')
  })

  it('spans a new selection between the press and the clamped pointer', () => {
    const drag = startDrag({ x: 50, y: 60 }, sel, null)
    expect(dragTo(drag, { x: 20, y: 500 }, W, H)).toEqual({ x: 20, y: 60, w: 30, h: 240 })
  })

  it('moves keeping the size, inside the image', () => {
    const drag = startDrag({ x: 150, y: 150 }, sel, null)
    expect(dragTo(drag, { x: 170, y: 130 }, W, H)).toEqual({ x: 120, y: 80, w: 100, h: 100 })
    expect(dragTo(drag, { x: 1000, y: -50 }, W, H)).toEqual({ x: 300, y: 0, w: 100, h: 100 })
  })

  it('resizes the named edges, keeping 8 px from the opposite edge', () => {
    expect(dragTo(startDrag({ x: 0, y: 0 }, sel, 'e'), { x: 50, y: 0 }, W, H)).toEqual({ x: 100, y: 100, w: 8, h: 100 })
    expect(dragTo(startDrag({ x: 0, y: 0 }, sel, 'nw'), { x: -20, y: 150 }, W, H)).toEqual({ x: 0, y: 150, w: 200, h: 50 })
    expect(dragTo(startDrag({ x: 0, y: 0 }, sel, 's'), { x: 0, y: 260 }, W, H)).toEqual({ x: 100, y: 100, w: 100, h: 160 })
  })

  it('normalises on release: 3 px snaps to 8, a click becomes 8 x 8 inside the image', () => {
    expect(normalise({ x: 10, y: 10, w: 3, h: 50 }, W, H)).toEqual({ x: 10, y: 10, w: 8, h: 50 })
    expect(normalise({ x: 398, y: 299, w: 0, h: 0 }, W, H)).toEqual({ x: 392, y: 292, w: 8, h: 8 })
    expect(normalise({ x: 50, y: 50, w: 0, h: 0 }, W, H)).toEqual({ x: 50, y: 50, w: 8, h: 8 })
  })
})

describe('image file checks', () => {
  it.each([
    [{ type: 'image/png', size: 10 * 1024 * 1024 }, null],
    [{ type: 'image/png', size: 10 * 1024 * 1024 + 1 }, '图片不能超过 10MB'],
    [{ type: 'text/plain', size: 10 }, '请选择图片文件'],
    [{ type: '', size: 10 }, '请选择图片文件'],
  ])('%o gives %s', (file, expected) => {
    expect(imageFileProblem(file)).toBe(expected)
  })
})
