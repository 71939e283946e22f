import { createRouter, createWebHistory, type RouteRecordRaw } from 'vue-router'
import DashboardView from '../pages/DashboardView.vue'

declare module 'vue-router' {
  interface RouteMeta {
    title?: string
  }
}

// The start page is in the main script; every other page loads when first visited.
export const routes: RouteRecordRaw[] = [
  { path: '/', name: 'dashboard', component: DashboardView, meta: { title: '工作台' } },
  { path: '/companies', name: 'companies', component: () => import('../pages/CompaniesView.vue'), meta: { title: '抬头管理' } },
  { path: '/customers', name: 'customers', component: () => import('../pages/CustomersView.vue'), meta: { title: '客户管理' } },
  { path: '/products', name: 'products', component: () => import('../pages/ProductsView.vue'), meta: { title: '产品库' } },
  { path: '/deals', name: 'deals', component: () => import('../pages/DealsView.vue'), meta: { title: '业务单' } },
  { path: '/deals/new', name: 'deal-new', component: () => import('../pages/DealEditView.vue'), meta: { title: '新建业务单' } },
  { path: '/deals/:id/edit', name: 'deal-edit', component: () => import('../pages/DealEditView.vue'), meta: { title: '编辑业务单' } },
  { path: '/deals/:id/preview', name: 'deal-preview', component: () => import('../pages/DocumentPreviewPage.vue'), meta: { title: '单证预览' } },
  { path: '/seals', name: 'seals', component: () => import('../pages/SealsPage.vue'), meta: { title: '印章管理' } },
  { path: '/documents', name: 'documents', component: () => import('../pages/DocumentHistoryPage.vue'), meta: { title: '历史单据' } },
  { path: '/settings', name: 'settings', component: () => import('../pages/SettingsPage.vue'), meta: { title: '设置' } },
]

export const router = createRouter({ history: createWebHistory('/'), routes })
