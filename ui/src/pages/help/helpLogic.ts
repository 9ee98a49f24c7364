

export const FAQ_IDS = [1, 2, 3, 4, 5] as const;

/** Lower case without diacritics, so "stornez" finds "Stornez" and "pastreaza" finds "păstrează". */
export function normaliseSearch(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

/** The questions whose question or answer holds the search text; all of them for an empty one. */
export function matchingQuestions<T extends { q: string; a: string }>(entries: readonly T[], search: string): T[] {
  const needle = normaliseSearch(search.trim());
  if (needle === "") return [...entries];
  return entries.filter((e) => normaliseSearch(e.q).includes(needle) || normaliseSearch(e.a).includes(needle));
}

/** A shortcut's key text as this platform writes it: the command sign only on macOS, Ctrl elsewhere
 *  (the keys the program listens to are Ctrl's on Windows and Linux). */
export function shortcutKeys(keys: string, mac: boolean): string {
  return mac ? keys : keys.replace(/⌘ /g, "Ctrl+");
}
