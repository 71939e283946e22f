import { onBeforeUnmount, onMounted, type Ref } from 'vue'

// Calls `close` when the mouse is pressed anywhere outside the element.
export function useOutsidePress(root: Ref<HTMLElement | null>, close: () => void) {
  const onPress = (event: MouseEvent) => {
    if (root.value && !root.value.contains(event.target as Node)) close()
  }
  onMounted(() => document.addEventListener('mousedown', onPress))
  onBeforeUnmount(() => document.removeEventListener('mousedown', onPress))
}
