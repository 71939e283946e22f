// Decoding a seal picture for the crop stage. The server crops the stored pixels as they
// are, without applying an EXIF orientation, so the stage must show them the same way.

export interface DecodedImage {
  src: string
  width: number
  height: number
}

export function decodeImage(src: string): Promise<DecodedImage> {
  return new Promise((resolve, reject) => {
    const probe = new Image()
    // The natural sizes report the turned picture; the laid-out size of an element that
    // ignores the orientation gives the stored one.
    probe.style.cssText =
      'position:fixed;left:-99999px;top:0;visibility:hidden;image-orientation:none;width:auto;height:auto;max-width:none;max-height:none'
    const finish = (): void => probe.remove()
    probe.onload = () => {
      const decoded = { src, width: probe.offsetWidth || probe.naturalWidth, height: probe.offsetHeight || probe.naturalHeight }
      finish()
      if (decoded.width > 0 && decoded.height > 0) resolve(decoded)
      else reject(new Error('empty image'))
    }
    probe.onerror = () => {
      finish()
      reject(new Error('decode failed'))
    }
    document.body.appendChild(probe)
    probe.src = src
  })
}
