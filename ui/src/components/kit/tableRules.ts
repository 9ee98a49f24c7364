// The rules of the shared table, apart from the screen: the order of the rows under a
// column's sort, the exact sum of a money column and the row the arrow keys move to.

import { add, compare, decToText, isDec, parseDec, ZERO, type Dec } from "../../lib/decimal";

/** What a column sorts by: a number, a text (compared the Romanian way) or an exact decimal. */
export type SortValue = number | string | Dec | null | undefined;
export type SortDir = "asc" | "desc";
export type SortState = { key: string; dir: SortDir } | null;

const collator = new Intl.Collator("ro", { sensitivity: "base", numeric: true });

function compareValues(a: SortValue, b: SortValue): number {
  // Missing values go last whichever way the column sorts.
  const noA = a === null || a === undefined || a === "";
  const noB = b === null || b === undefined || b === "";
  if (noA || noB) return noA === noB ? 0 : noA ? 1 : -1;
  if (isDec(a) && isDec(b)) return Math.sign(compare(a, b));
  if (typeof a === "number" && typeof b === "number") return a === b ? 0 : a < b ? -1 : 1;
  return collator.compare(String(isDec(a) ? decToText(a) : a), String(isDec(b) ? decToText(b) : b));
}

/**
 * The rows in the order of `value`, rising or falling; rows with the same value keep the order
 * they came in (the backend's), and rows without a value stay at the end.
 */
export function sortRows<R>(rows: readonly R[], value: (row: R) => SortValue, dir: SortDir): R[] {
  const keyed = rows.map((row, index) => ({ row, index, v: value(row) }));
  keyed.sort((a, b) => {
    const missing = (x: SortValue) => x === null || x === undefined || x === "";
    if (missing(a.v) || missing(b.v)) return compareValues(a.v, b.v) || a.index - b.index;
    const c = compareValues(a.v, b.v);
    return (dir === "asc" ? c : -c) || a.index - b.index;
  });
  return keyed.map((k) => k.row);
}

/** The next sort of a header click: rising, then falling, then the rows' own order again. */
export function nextSort(current: SortState, key: string): SortState {
  if (current === null || current.key !== key) return { key, dir: "asc" };
  if (current.dir === "asc") return { key, dir: "desc" };
  return null;
}

/** The exact sum of an amount column (decimal texts as the backend sends them); unreadable counts 0. */
export function sumAmounts<R>(rows: readonly R[], amount: (row: R) => string | number | Dec | null | undefined): Dec {
  let total: Dec = ZERO;
  for (const row of rows) {
    const v = amount(row);
    if (v === null || v === undefined || v === "") continue;
    total = add(total, isDec(v) ? v : parseDec(String(v)));
  }
  return total;
}

/** The row the keyboard moves to from `at` (-1: none yet) among `count` rows; null: the key is not the table's. */
export function rowAfterKey(key: string, at: number, count: number, pageSize = 10): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowDown":
      return at < 0 ? 0 : Math.min(count - 1, at + 1);
    case "ArrowUp":
      return at < 0 ? count - 1 : Math.max(0, at - 1);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    case "PageDown":
      return Math.min(count - 1, Math.max(0, at) + pageSize);
    case "PageUp":
      return Math.max(0, at - pageSize);
    default:
      return null;
  }
}
