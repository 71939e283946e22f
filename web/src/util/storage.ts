// Reading interface state back from local storage: a missing key, a value that does not parse
// as JSON or one of the wrong shape gives the default, never an error.
export type Check<T> = (value: unknown) => value is T

export function parseStored<T>(text: string | null, fallback: T, check: Check<T>): T {
  if (text === null) return fallback
  try {
    const value: unknown = JSON.parse(text)
    return check(value) ? value : fallback
  } catch {
    return fallback
  }
}

export function readStored<T>(key: string, fallback: T, check: Check<T>): T {
  try {
    return parseStored(localStorage.getItem(key), fallback, check)
  } catch {
    return fallback
  }
}

export function writeStored(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value))
  } catch {
    // A full or refused storage loses only the remembered layout.
  }
}

export const isBoolean: Check<boolean> = (v): v is boolean => typeof v === 'boolean'

export const isStringList: Check<string[]> = (v): v is string[] =>
  Array.isArray(v) && v.every((x) => typeof x === 'string')
