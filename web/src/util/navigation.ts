// The side navigation's entries and which of them the current path makes active.
export interface NavItem {
  path: string
  label: string
}

export interface NavEntry {
  kind: 'single' | 'group'
  id: string
  label: string
  icon: string
  items: NavItem[]
}

export const NAV_ENTRIES: NavEntry[] = [
  { kind: 'single', id: 'root', label: '工作台', icon: 'dashboard', items: [{ path: '/', label: '工作台' }] },
  {
    kind: 'group', id: 'business', label: '业务管理', icon: 'business',
    items: [{ path: '/deals', label: '业务单' }, { path: '/documents', label: '历史单据' }],
  },
  {
    kind: 'group', id: 'data', label: '数据基础', icon: 'data',
    items: [
      { path: '/companies', label: '抬头管理' },
      { path: '/customers', label: '客户管理' },
      { path: '/products', label: '产品库' },
      { path: '/seals', label: '印章管理' },
    ],
  },
  { kind: 'single', id: 'settings', label: '设置', icon: 'system', items: [{ path: '/settings', label: '设置' }] },
]

export function groupOfPath(path: string, entries = NAV_ENTRIES): NavEntry | undefined {
  return entries.find((e) => e.kind === 'group' && e.items.some((i) => i.path === path))
}

// Key of the highlighted element: "single:<id>", "item:<path>" or "group:<id>"; null when the
// path belongs to no entry (the highlight then stays where it was).
export function activeKey(path: string, collapsed: boolean, entries = NAV_ENTRIES): string | null {
  const single = entries.find((e) => e.kind === 'single' && e.items[0]!.path === path)
  if (single) return `single:${single.id}`
  const group = groupOfPath(path, entries)
  if (!group) return null
  return collapsed ? `group:${group.id}` : `item:${path}`
}
