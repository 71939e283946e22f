import { describe, expect, it } from 'vitest'
import { dragWidth, flyoutTop, moveSelection } from './sidebar'
import { activeKey, groupOfPath } from './navigation'

describe('side navigation', () => {
  it.each([
    [220, 100, 150, 270],
    [220, 100, 400, 280],
    [220, 100, 0, 180],
    [200, 50, 50, 200],
  ])('drag from width %i at x %i to x %i gives %i', (start, x0, x, expected) => {
    expect(dragWidth(start, x0, x)).toBe(expected)
  })

  it('places the flyout 8 px above the head, inside the window', () => {
    expect(flyoutTop(100, 2, 900)).toBe(92)
    // 42 + 34 * 4 = 178 high: moved up to end 8 px above the bottom
    expect(flyoutTop(800, 4, 900)).toBe(900 - 8 - 178)
    expect(flyoutTop(10, 2, 900)).toBe(8)
    expect(flyoutTop(100, 4, 150)).toBe(8)
  })

  it('finds the active element by exact path', () => {
    expect(activeKey('/', false)).toBe('single:root')
    expect(activeKey('/settings', true)).toBe('single:settings')
    expect(activeKey('/customers', false)).toBe('item:/customers')
    expect(activeKey('/customers', true)).toBe('group:data')
    expect(activeKey('/deals/3/edit', false)).toBeNull()
    expect(groupOfPath('/documents')?.id).toBe('business')
    expect(groupOfPath('/')).toBeUndefined()
  })
})

describe('moveSelection', () => {
  it.each([
    [-1, 3, 1, 0],
    [-1, 3, -1, 2],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, 1, 2],
    [-1, 0, 1, -1],
  ] as const)('from %i of %i by %i gives %i', (current, count, step, expected) => {
    expect(moveSelection(current, count, step)).toBe(expected)
  })
})
