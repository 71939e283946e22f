// Shapes of the seal routes' answers that the seals page reads.

export interface SealListItem {
  id: number
  name: string
  kind: string
  source_path: string
  image_path: string
  crop_json: unknown
  print_w_mm: number
  print_h_mm: number
  enabled: number
  url: string
  raw_url: string
  [other: string]: unknown
}

export interface SealUploadResult {
  id: number
  kind: string
  name: string
  raw_url: string
}

export interface SealCropResult {
  width_px: number
  height_px: number
}
