// What a list's search compares: the text in lower case without its diacritics, so
// "tand" finds "Ștand" and "masa" finds "Masă", as an accountant types on any keyboard.

const MARKS = /[\u0300-\u036f]/g;
const OTHERS: Record<string, string> = { ł: "l", ø: "o", đ: "d", ß: "ss" };

/** Lower case, diacritics dropped ("Șurub Mașină" → "surub masina"); null and undefined as "". */
export function searchKey(text: string | null | undefined): string {
  if (!text) return "";
  return text
    .toLowerCase()
    .normalize("NFD")
    .replace(MARKS, "")
    .replace(/[łøđß]/g, (c) => OTHERS[c] ?? c);
}

/** Whether any of the texts holds the typed search, case and diacritics aside; an empty search finds all. */
export function matchesSearch(search: string, ...texts: (string | null | undefined)[]): boolean {
  const needle = searchKey(search.trim());
  if (needle === "") return true;
  return texts.some((t) => searchKey(t).includes(needle));
}
