import { defineStore } from 'pinia'
import { ref } from 'vue'
import { listResource } from '../api/request'
import type { Company, Row } from '../api/types'

// The full lists behind the deal editor's pickers; changed records reach it on a forced load.
export const useLookupStore = defineStore('lookup', () => {
  const companies = ref<Company[]>([])
  const customers = ref<Row[]>([])
  const products = ref<Row[]>([])
  const loaded = ref(false)

  async function load(force = false) {
    if (loaded.value && !force) return
    const [c, cu, p] = await Promise.all([
      listResource<Company>('companies'),
      listResource<Row>('customers'),
      listResource<Row>('products'),
    ])
    companies.value = c ?? []
    customers.value = cu ?? []
    products.value = p ?? []
    loaded.value = true
  }

  return { companies, customers, products, loaded, load }
})
