// The choices and the customs fields of the deal editor.
export interface CustomsField {
  key: string
  label: string
  type?: 'date' | 'confirm'
  placeholder?: string
  wide?: boolean
}

export const INCOTERMS = ['EXW', 'FOB', 'CFR', 'CIF', 'DAP', 'DDP']
export const CURRENCIES = ['USD', 'EUR', 'CNY', 'GBP', 'JPY']
export const LANGUAGES: [string, string][] = [
  ['zh-CN', '中文 Chinese'], ['en', 'English'], ['de', 'Deutsch'], ['fr', 'Français'], ['es', 'Español'],
  ['it', 'Italiano'], ['pt', 'Português'], ['ru', 'Русский'], ['ja', '日本語'], ['ko', '한국어'], ['ar', 'العربية'],
]
export const STATUSES: [string, string][] = [['draft', '草稿'], ['confirmed', '已确认'], ['archived', '已归档']]
export const CUSTOMS_FIELDS: CustomsField[] = [
  { key: 'customs_pre_entry_no', label: '预录入编号', placeholder: '预录入编号' },
  { key: 'customs_no', label: '海关编号', placeholder: '海关编号' },
  { key: 'export_date', label: '出口日期', type: 'date' },
  { key: 'declaration_date', label: '申报日期', type: 'date' },
  { key: 'record_no', label: '备案号' },
  { key: 'exit_customs', label: '出境关别', placeholder: '如 宁波海关' },
  { key: 'transport_mode', label: '运输方式', placeholder: '如 水路运输' },
  { key: 'transport_tool', label: '运输工具及航次', placeholder: '船名/航次号' },
  { key: 'bill_no', label: '提运单号' },
  { key: 'supervision_mode', label: '监管方式', placeholder: '如 0110' },
  { key: 'duty_nature', label: '征免性质', placeholder: '如 一般征税' },
  { key: 'license_no', label: '许可证号' },
  { key: 'contract_no', label: '合同协议号', placeholder: '留空则用单据编号' },
  { key: 'trade_country', label: '贸易国(地区)', placeholder: '如 美国' },
  { key: 'dest_country', label: '运抵国(地区)', placeholder: '如 美国' },
  { key: 'discharge_port', label: '指运港', placeholder: '如 New York' },
  { key: 'exit_port', label: '离境口岸' },
  { key: 'package_type', label: '包装种类', placeholder: '如 纸箱/木箱' },
  { key: 'package_count', label: '件数', placeholder: '如 230' },
  { key: 'deal_mode', label: '成交方式', placeholder: '如 CIF' },
  { key: 'freight', label: '运费', placeholder: '如 USD/1000' },
  { key: 'premium', label: '保费', placeholder: '如 USD/30' },
  { key: 'misc_fee', label: '杂费' },
  { key: 'attach_doc', label: '随附单证', placeholder: '如 代理报关委托协议（电子）', wide: true },
  { key: 'marks', label: '标记唛码及备注', placeholder: '如 N/M', wide: true },
  { key: 'special_relation', label: '特殊关系确认', type: 'confirm' },
  { key: 'price_affect', label: '价格影响确认', type: 'confirm' },
  { key: 'royalty', label: '特许权使用费确认', type: 'confirm' },
  { key: 'formula_price', label: '公式定价确认', type: 'confirm' },
  { key: 'fixed_price', label: '暂定价格确认', type: 'confirm' },
  { key: 'self_declare', label: '自报自缴', type: 'confirm' },
  { key: 'declarant', label: '申报单位(签章)', placeholder: '申报单位名称', wide: true },
]
