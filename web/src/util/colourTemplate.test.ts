import { describe, expect, it } from 'vitest'
import { headerColours, parseTemplateId, pickTemplate, templateList } from './colourTemplate'

describe('parseTemplateId', () => {
  it.each([
    [null, 1],
    ['3', 3],
    [' 7 ', 7],
    ['0', 1],
    ['-2', 1],
    ['2.5', 1],
    ['abc', 1],
    ['', 1],
    ['"4"', 1],
  ])('%j gives %i', (text, id) => expect(parseTemplateId(text)).toBe(id))
})

describe('pickTemplate', () => {
  const list = [{ id: 4, name: 'a' }, { id: 1, name: 'b' }]
  it('takes the stored id, else the first template', () => {
    expect(pickTemplate(list, 1)?.name).toBe('b')
    expect(pickTemplate(list, 99)?.name).toBe('a')
    expect(pickTemplate([], 1)).toBeUndefined()
  })
})

describe('headerColours', () => {
  it.each([
    [{ primary_color: '#c9dcff', config: { header_bg: '#aabbcc', header_text: '#1f2937' } }, '#aabbcc', '#1f2937'],
    [{ primary_color: '#c9dcff', config: { header_bg: '', header_text: '' } }, '#c9dcff', '#ffffff'],
    [{ primary_color: '#c9dcff' }, '#c9dcff', '#ffffff'],
    [{ primary_color: '#c9dcff', config: 'x' }, '#c9dcff', '#ffffff'],
    [{ primary_color: 5, config: { header_bg: 7 } }, '', '#ffffff'],
  ])('%j', (template, bg, text) => expect(headerColours({ id: 1, name: 'n', ...template })).toEqual({ bg, text }))
})

describe('templateList', () => {
  it('keeps only records with a numeric id', () => {
    expect(templateList([{ id: 1, name: 'a' }, null, { name: 'b' }, 3]).map((t) => t.id)).toEqual([1])
    expect(templateList({ id: 1 })).toEqual([])
  })
})
