// What the customs export declaration form shows, cell by cell.

import { itemTotals } from './itemTotals'
import { formatMoney, formatQty } from './numberFormat'
import { fieldText, firstText, textOr, type Snapshot } from './snapshot'

export interface LabelledCell {
  label: string
  value: string
  span: number
}

export interface DeclarationGoodsRow {
  position: string
  hsCode: string
  description: string
  detail: string
  quantity: string
  netWeight: string
  unitPrice: string
  amount: string
  currency: string
  origin: string
  destination: string
  sourceRegion: string
  dutyExemption: string
}

export interface DeclarationModel {
  preEntryNo: string
  customsNo: string
  grid: LabelledCell[][]
  goods: DeclarationGoodsRow[]
  declarant: string
}

// Printed where neither the deal nor the company gives a customs code.
const PLACEHOLDER_CODE = '91330200XXXXXXXXXX'

export function declarationModel(snapshot: Snapshot): DeclarationModel {
  const { deal, company, customer, items } = snapshot
  const or = (key: string, fallback: string): string => textOr(deal, key, fallback)
  const text = (key: string): string => fieldText(deal, key)
  const sellerName = firstText(company, ['name', 'name_en'], '—')
  const creditCode = fieldText(company, 'credit_code')
  const shipperCode = or('seller_customs', creditCode || PLACEHOLDER_CODE)
  const producerCode = or('producer_customs', creditCode || PLACEHOLDER_CODE)
  const currency = or('currency', 'USD')
  const totals = itemTotals(items)
  const cell = (label: string, value: string, span: number): LabelledCell => ({ label, value, span })

  const grid: LabelledCell[][] = [
    [cell(`境内发货人 (${shipperCode})`, sellerName, 3), cell('出境关别', text('exit_customs'), 1), cell('出口日期', text('export_date'), 2),
      cell('申报日期', text('declaration_date'), 2), cell('备案号', text('record_no'), 2)],
    [cell('境外收货人', fieldText(customer, 'name'), 3), cell('运输方式', or('transport_mode', '水路运输'), 1),
      cell('运输工具名称及航次号', text('transport_tool'), 3), cell('提运单号', text('bill_no'), 2),
      cell('货物存放地点', or('goods_place', text('exit_port')), 1)],
    [cell(`生产销售单位 (${producerCode})`, sellerName, 3), cell('监管方式', `${or('supervision_mode', '0110')} 一般贸易`, 1),
      cell('征免性质', or('duty_nature', '一般征税'), 2), cell('许可证号', text('license_no'), 2), cell('运抵国(地区)', text('dest_country'), 2)],
    [cell('合同协议号', or('contract_no', snapshot.doc_no), 3), cell('贸易国(地区)', text('trade_country'), 2),
      cell('运抵国(地区)', text('dest_country'), 2), cell('指运港', or('discharge_port', text('destination')), 2), cell('离境口岸', text('exit_port'), 1)],
    [cell('包装种类', text('package_type'), 3), cell('件数', or('package_count', formatQty(totals.packages)), 1),
      cell('毛重(千克)', formatMoney(totals.grossWeight), 1), cell('净重(千克)', formatMoney(totals.netWeight), 1),
      cell('成交方式', or('deal_mode', 'CIF'), 1), cell('运费', text('freight'), 1), cell('保费', text('premium'), 1), cell('杂费', text('misc_fee'), 1)],
    [cell('随附单证及编号', text('attach_doc'), 10)],
    [cell('标记唛码及备注', or('marks', 'N/M'), 10)],
  ]

  const goods = items.map((item, index): DeclarationGoodsRow => ({
    position: String(index + 1),
    hsCode: fieldText(item, 'hs_code'),
    description: fieldText(item, 'description'),
    detail: textOr(item, 'spec_model', fieldText(item, 'declare_elements')),
    quantity: `${formatQty(item.qty)}${fieldText(item, 'unit')}`,
    netWeight: `${formatQty(item.net_weight)}千克`,
    unitPrice: formatMoney(item.unit_price),
    amount: formatMoney(item.amount),
    currency,
    origin: textOr(item, 'origin_country', '中国'),
    destination: textOr(item, 'dest_country', '美国'),
    sourceRegion: textOr(item, 'source_region', '—'),
    dutyExemption: textOr(item, 'duty_exemption', '照章征税'),
  }))

  return {
    preEntryNo: text('customs_pre_entry_no'),
    customsNo: text('customs_no'),
    grid,
    goods,
    declarant: or('declarant', sellerName),
  }
}
