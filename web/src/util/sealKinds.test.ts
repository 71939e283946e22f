import { describe, expect, it } from 'vitest'
import { fitImage } from './crop'
import {
  clampPrintMm, cropOptionsFromStored, cropRequestRect, isBound, sealKindColor, sealKindLabel, sealKindSize, storedPrintMm,
  toggleBinding, type Binding,
} from './sealKinds'

describe('kinds', () => {
  it('labels and sizes known and unknown kinds', () => {
    expect(sealKindLabel('declaration')).toBe('报关专用章')
    expect(sealKindSize('declaration')).toEqual({ width: 50, height: 36 })
    expect(sealKindSize('signature')).toEqual({ width: 40, height: 14 })
    expect(sealKindLabel('other')).toBe('其他')
    expect(sealKindSize('Official')).toEqual({ width: 40, height: 40 })
    expect(sealKindColor('signature')).toBe('#2f6bff')
    expect(sealKindColor('official')).toBe('#d0432f')
  })
})

describe('cropRequestRect', () => {
  it('runs to the right edge of the image', () => {
    const fit = fitImage(1000, 600)
    const rect = cropRequestRect({ x: 100, y: 0, w: fit.width - 100, h: 50 }, fit.scale, 1000, 600)
    expect(rect.w).toBe(1000 - rect.x)
    expect(rect.y).toBe(0)
  })
  it('keeps whole pixels inside the image', () => {
    const fit = fitImage(3, 2)
    expect(cropRequestRect({ x: fit.width, y: fit.height, w: 8, h: 8 }, fit.scale, 3, 2)).toEqual({ x: 2, y: 1, w: 1, h: 1 })
    expect(cropRequestRect({ x: 0, y: 0, w: 0, h: 0 }, 1, 10, 10)).toEqual({ x: 0, y: 0, w: 1, h: 1 })
  })
})

describe('print sizes', () => {
  it.each([
    [40, 40], [4, 4], [3, 4], [0, 4], [-5, 4], [200, 200], [250, 200], ['55', 55], ['', 40], ['abc', 40], [null, 40],
  ])('%j is sent as %j', (value, sent) => {
    expect(clampPrintMm(value)).toBe(sent)
  })
  it('reads stored sizes with 40 for 0 or no number', () => {
    expect(storedPrintMm(50)).toBe(50)
    expect(storedPrintMm(0)).toBe(40)
    expect(storedPrintMm('x')).toBe(40)
  })
})

describe('cropOptionsFromStored', () => {
  it.each([
    ['{"remove_bg":false,"threshold":230}', { rotate: 0, remove_bg: false, threshold: 230, color_mode: 'original' }],
    ['not json', { rotate: 0, remove_bg: true, threshold: 245, color_mode: 'original' }],
    ['', { rotate: 0, remove_bg: true, threshold: 245, color_mode: 'original' }],
    [{ rotate: 90, color_mode: 'bw', remove_bg: 0 }, { rotate: 90, remove_bg: true, threshold: 245, color_mode: 'bw' }],
    ['{"color_mode":""}', { rotate: 0, remove_bg: true, threshold: 245, color_mode: 'original' }],
  ])('%j', (stored, options) => {
    expect(cropOptionsFromStored(stored)).toEqual(options)
  })
})

describe('toggleBinding', () => {
  it('binds to the seller block of each type', () => {
    const common = toggleBinding([], 'quotation', 3)
    expect(common).toEqual([
      { doc_type: 'quotation', seal_id: 3, slot: 'bottom_left', offset_x_mm: 0, offset_y_mm: 0, opacity: 1, sort_order: 0, enabled: 1 },
    ])
    expect(toggleBinding([], 'decl', 3)[0].slot).toBe('bottom_right')
    expect(toggleBinding([], 'cs', 3)[0].slot).toBe('bottom_right')
  })
  it('removes the first matching binding, whatever its enabled flag', () => {
    const list: Binding[] = [
      { doc_type: 'pi', seal_id: 1, slot: 'bottom_left', offset_x_mm: 0, offset_y_mm: 0, opacity: 1, sort_order: 0, enabled: 0 },
      { doc_type: 'pi', seal_id: 2, slot: 'bottom_left', offset_x_mm: 0, offset_y_mm: 0, opacity: 1, sort_order: 0, enabled: 1 },
    ]
    expect(isBound(list, 'pi', 1)).toBe(false)
    expect(isBound(list, 'pi', 2)).toBe(true)
    expect(toggleBinding(list, 'pi', 1).map((b) => b.seal_id)).toEqual([2])
    expect(toggleBinding(toggleBinding(list, 'pi', 1), 'pi', 2)).toEqual([])
  })
})
