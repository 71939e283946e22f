import { onBeforeUnmount, ref } from 'vue'

// A short message at the top of the page that clears itself.
export function useToast() {
  const toast = ref('')
  let timer: number | undefined
  function showToast(text: string, ms = 2200) {
    toast.value = text
    window.clearTimeout(timer)
    timer = window.setTimeout(() => (toast.value = ''), ms)
  }
  onBeforeUnmount(() => window.clearTimeout(timer))
  return { toast, showToast }
}
