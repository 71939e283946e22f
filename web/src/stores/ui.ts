import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import { isBoolean, isStringList, readStored, writeStored } from '../util/storage'
import { isSidebarWidth, SIDEBAR_DEFAULT } from '../util/sidebar'

const PREFIX = 'corvath.ui.'

// Layout state of the frame that outlives a page load.
export const useUiStore = defineStore('ui', () => {
  const sidebarCollapsed = ref(readStored(PREFIX + 'sidebarCollapsed', false, isBoolean))
  const sidebarWidth = ref(readStored(PREFIX + 'sidebarWidth', SIDEBAR_DEFAULT, isSidebarWidth))
  const expandedGroups = ref(readStored(PREFIX + 'expandedGroups', ['business', 'data'], isStringList))

  watch(sidebarCollapsed, (v) => writeStored(PREFIX + 'sidebarCollapsed', v))
  watch(sidebarWidth, (v) => writeStored(PREFIX + 'sidebarWidth', v))
  watch(expandedGroups, (v) => writeStored(PREFIX + 'expandedGroups', v), { deep: true })

  function toggleCollapse() {
    sidebarCollapsed.value = !sidebarCollapsed.value
  }

  function toggleGroup(id: string) {
    const at = expandedGroups.value.indexOf(id)
    if (at >= 0) expandedGroups.value.splice(at, 1)
    else expandedGroups.value.push(id)
  }

  function isGroupOpen(id: string) {
    return expandedGroups.value.includes(id)
  }

  return { sidebarCollapsed, sidebarWidth, expandedGroups, toggleCollapse, toggleGroup, isGroupOpen }
})
