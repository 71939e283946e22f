import { onBeforeUnmount, ref } from 'vue'

/** A message line that clears itself after a while, unless another message replaced it first. */
export function useTimedText() {
  const text = ref('')
  let timer: ReturnType<typeof setTimeout> | undefined

  function clearTimer(): void {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
  }

  function show(message: string, ms: number): void {
    clearTimer()
    text.value = message
    timer = setTimeout(() => {
      if (text.value === message) text.value = ''
      timer = undefined
    }, ms)
  }

  /** A message that stays until replaced or cleared. */
  function set(message: string): void {
    clearTimer()
    text.value = message
  }

  onBeforeUnmount(clearTimer)
  return { text, show, set, clear: () => set('') }
}
