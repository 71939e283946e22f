// Records for the document and seal browser tests, made through the API of a running program.
import { execFileSync } from 'node:child_process'

export const COMPANY = {
  name: '宁波某贸易有限公司',
  name_en: 'NINGBO ACME TRADING CO., LTD.',
  address: '浙江省宁波市',
  address_en: 'Ningbo, Zhejiang, China',
  tel: '0574-1234567',
  email: 'sales@acme.example',
  credit_code: '91330200MA2AAAAA1X',
}

export const CUSTOMER = { name: 'Hansa Handel GmbH', address: 'Berlin, Germany', contact: 'Anna Weber', country: 'DE' }

export function sampleItems(count) {
  return Array.from({ length: count }, (_, i) => ({
    description: `Ceramic cup ${i + 1}`,
    spec_model: `C-${i + 1}`,
    hs_code: '69120010',
    unit: 'PCS',
    qty: 100 + i,
    unit_price: 1.25,
    packing: String(1 + (i % 3)),
    net_weight: 10,
    gross_weight: 12,
    volume: 0.25,
  }))
}

// A deal with its company, customer and items; answers the deal as the server stores it.
export async function makeDeal(app, { deal = {}, items = sampleItems(2) } = {}) {
  const company = await app.create('companies', COMPANY)
  const customer = await app.create('customers', CUSTOMER)
  const created = await app.create('deals', {
    title: '春季订单',
    currency: 'USD',
    incoterm: 'FOB',
    incoterm_place: 'NINGBO',
    destination: 'HAMBURG',
    payment_terms: 'T/T 30% DEPOSIT',
    ...deal,
    company_id: company.id,
    customer_id: customer.id,
  })
  return app.api('PUT', `/deals/${created.id}/items`, { items })
}

// Page count and size in points of a PDF file, as poppler reads them.
export function pdfFacts(path) {
  const info = execFileSync('pdfinfo', [path], { encoding: 'utf8' })
  const pages = Number(/^Pages:\s+(\d+)/m.exec(info)[1])
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info)
  return { pages, width: Number(width), height: Number(height) }
}

// A4 in points, portrait or landscape, within a point of rounding.
export function isA4(facts, orientation) {
  const [w, h] = orientation === 'landscape' ? [842, 595] : [595, 842]
  return Math.abs(facts.width - w) < 2 && Math.abs(facts.height - h) < 2
}
