import { onBeforeUnmount, ref } from 'vue'

// One message line of the page: a text that may clear itself after a time.
export function useMessageLine() {
  const text = ref('')
  const failed = ref(false)
  let timer: number | undefined
  function show(message: string, { ms, error = false }: { ms?: number; error?: boolean } = {}) {
    window.clearTimeout(timer)
    text.value = message
    failed.value = error
    if (ms !== undefined) timer = window.setTimeout(() => (text.value = ''), ms)
  }
  function clear() {
    window.clearTimeout(timer)
    text.value = ''
  }
  onBeforeUnmount(() => window.clearTimeout(timer))
  return { text, failed, show, clear }
}

export type MessageLine = ReturnType<typeof useMessageLine>
