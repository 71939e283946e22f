// Choosing a colour template: remembered in the browser and handed to the sheets through two
// CSS custom properties on the document's root element.
import { apiRequest } from '../../api/request'
import { headerColours, parseTemplateId, pickTemplate, templateList, TEMPLATE_KEY, type ColourTemplate } from '../../util/colourTemplate'

export function storedTemplateId(): number {
  try {
    return parseTemplateId(localStorage.getItem(TEMPLATE_KEY))
  } catch {
    return parseTemplateId(null)
  }
}

export function applyTemplate(template: ColourTemplate): void {
  try {
    localStorage.setItem(TEMPLATE_KEY, String(template.id))
  } catch {
    // A refused storage only forgets the choice.
  }
  const colours = headerColours(template)
  const root = document.documentElement.style
  root.setProperty('--doc-header-bg', colours.bg)
  root.setProperty('--doc-header-text', colours.text)
}

export async function loadTemplates(): Promise<ColourTemplate[]> {
  return templateList(await apiRequest<unknown>('/templates'))
}

// The stored choice (else the first template) applied; the list for whoever shows it.
export async function applyStoredTemplate(): Promise<{ templates: ColourTemplate[]; chosen: number | null }> {
  const templates = await loadTemplates()
  const template = pickTemplate(templates, storedTemplateId())
  if (template) applyTemplate(template)
  return { templates, chosen: template?.id ?? null }
}
