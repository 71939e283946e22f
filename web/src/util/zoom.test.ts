import { describe, expect, it } from 'vitest'
import { zoomIn, zoomOut, zoomPercent } from './zoom'

function repeat(step: (f: number) => number, times: number, from = 1): number[] {
  const seen: number[] = []
  let f = from
  for (let i = 0; i < times; i += 1) {
    f = step(f)
    seen.push(f)
  }
  return seen
}

describe('zoom', () => {
  it('stops at 50 % after five steps out', () => {
    expect(repeat(zoomOut, 6)).toEqual([0.9, 0.8, 0.7, 0.6, 0.5, 0.5])
  })
  it('stops at 150 % after five steps in', () => {
    expect(repeat(zoomIn, 6)).toEqual([1.1, 1.2, 1.3, 1.4, 1.5, 1.5])
  })
  it('shows whole percentages', () => {
    expect(zoomPercent(1)).toBe('100%')
    expect(zoomPercent(0.7)).toBe('70%')
    expect(zoomPercent(1.1)).toBe('110%')
  })
  it('rounds away float drift', () => {
    expect(zoomIn(0.7)).toBe(0.8)
    expect(zoomOut(0.3)).toBe(0.5)
  })
})
