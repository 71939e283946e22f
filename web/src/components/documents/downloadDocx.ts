// The DOCX download: a plain request for the file, saved under a name of our choosing.

import { segment } from '../../api/request'
import { readToken } from '../../api/token'
import { docxFailureMessage } from '../../util/documentList'

export async function downloadDocx(documentId: number, fileName: string): Promise<void> {
  const headers: Record<string, string> = {}
  const token = readToken()
  if (token) headers.Authorization = `Bearer ${token}`
  const response = await fetch(`/api/documents/${segment(documentId)}/docx`, { headers })
  if (!response.ok) throw new Error(docxFailureMessage(response.status, await response.text()))
  const url = URL.createObjectURL(await response.blob())
  const link = document.createElement('a')
  link.href = url
  link.download = fileName
  document.body.appendChild(link)
  link.click()
  link.remove()
  // Released once the browser has taken the download over.
  setTimeout(() => URL.revokeObjectURL(url), 1000)
}
