// Sums over a sheet's item lines and the reading of the free-text packing field.

import { toNumber } from './numberFormat'
import type { Fields } from './snapshot'

/** Packages of a line on the common packing list: 1 when the field is empty or absent, else its number (0 when none). */
export function commonPackages(item: Fields): number {
  const packing = item.packing
  if (packing === undefined || packing === null || packing === '') return 1
  return toNumber(packing)
}

export function sumOf(items: readonly Fields[], key: string): number {
  return items.reduce((sum, item) => sum + toNumber(item[key]), 0)
}

export interface ItemTotals {
  qty: number
  packages: number
  netWeight: number
  grossWeight: number
  volume: number
}

/** Totals of the customs sheets, where packing counts as its number or 0. */
export function itemTotals(items: readonly Fields[]): ItemTotals {
  return {
    qty: sumOf(items, 'qty'),
    packages: sumOf(items, 'packing'),
    netWeight: sumOf(items, 'net_weight'),
    grossWeight: sumOf(items, 'gross_weight'),
    volume: sumOf(items, 'volume'),
  }
}
