import { describe, expect, it } from 'vitest'
import { LABEL_SETS, historyTypeLabel, isCustomsType, labelSetFor, previewTypeLabel, sheetTitles } from './labels'

describe('labelSetFor', () => {
  it.each([
    ['zh-CN', '出单人', '商品、数量与价格：如上表所列。'],
    ['de', 'VERKÄUFER', 'Goods, Quantity and Price: as specified in the above table.'],
    ['ar', 'البائع', 'Goods, Quantity and Price: as specified in the above table.'],
    // The lookup is exact: these fall back to English.
    ['zh-cn', 'SELLER', 'Goods, Quantity and Price: as specified in the above table.'],
    ['zh', 'SELLER', 'Goods, Quantity and Price: as specified in the above table.'],
    ['DE', 'SELLER', 'Goods, Quantity and Price: as specified in the above table.'],
    ['', 'SELLER', 'Goods, Quantity and Price: as specified in the above table.'],
    ['toString', 'SELLER', 'Goods, Quantity and Price: as specified in the above table.'],
  ])('%j gives seller %s', (lang, seller, firstClause) => {
    const set = labelSetFor(lang)
    expect(set.seller).toBe(seller)
    expect(set.clauses[0]).toBe(firstClause)
  })

  it('holds eleven sets of ten clauses with every label filled', () => {
    expect(Object.keys(LABEL_SETS)).toHaveLength(11)
    for (const set of Object.values(LABEL_SETS)) {
      expect(set.clauses).toHaveLength(10)
      for (const [key, text] of Object.entries(set)) if (key !== 'clauses') expect(text).not.toBe('')
    }
  })

  it('carries a validity label', () => {
    expect(labelSetFor('zh-CN').validity).toBe('有效期')
    expect(labelSetFor('en').validity).toBe('VALIDITY')
    expect(labelSetFor('ru').validity).toBe('СРОК ДЕЙСТВИЯ')
  })
})

describe('titles and type labels', () => {
  it('titles the common types and falls back to DOCUMENT', () => {
    expect(sheetTitles('pl')).toEqual({ en: 'PACKING LIST', zh: '装箱单' })
    expect(sheetTitles('cinv')).toEqual({ en: 'DOCUMENT', zh: '单据' })
  })
  it('labels types in the two lists', () => {
    expect(previewTypeLabel('cs')).toBe('报关合同 (EN)')
    expect(previewTypeLabel('memo')).toBe('MEMO')
    expect(historyTypeLabel('cs')).toBe('报关合同')
    expect(historyTypeLabel('decl')).toBe('海关报关单')
    expect(historyTypeLabel('memo')).toBe('memo')
  })
  it('picks the customs sheet by the exact type text', () => {
    expect(isCustomsType('decl')).toBe(true)
    expect(isCustomsType('DECL')).toBe(false)
    expect(isCustomsType('pl')).toBe(false)
  })
})
