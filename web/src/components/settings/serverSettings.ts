import { ref } from 'vue'
import { ApiError, apiRequest } from '../../api/request'
import { listedForm, savedText, settingsMap, type SettingsMap } from '../../util/settingsView'

// The settings object the switches read, with its reload and the save of one key.
export function useServerSettings(onLoginRequired: () => void) {
  const settings = ref<SettingsMap>({})

  // Fails silently: a refused login is the request layer's and the login dialog's affair.
  async function load() {
    try {
      settings.value = settingsMap(await apiRequest<unknown>('/settings'))
    } catch (e) {
      if (e instanceof ApiError && e.code === 401) onLoginRequired()
    }
  }

  function remember(key: string, value: string) {
    settings.value = { ...settings.value, ...listedForm({ [key]: value }) }
  }

  // Saves one key and answers the success text; a failure is thrown to the caller.
  async function saveOne(key: string, value: string): Promise<string> {
    const saved = { [key]: value }
    await apiRequest('/settings', { method: 'PUT', body: JSON.stringify({ settings: saved }) })
    // What was stored shows at once, also when the reload that follows is refused.
    remember(key, value)
    await load()
    return savedText(saved)
  }

  return { settings, load, saveOne, remember }
}

export type ServerSettings = ReturnType<typeof useServerSettings>
