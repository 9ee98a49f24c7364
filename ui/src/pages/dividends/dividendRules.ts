// The small rules of the dividends page, apart from the page so they are tested alone.

import type { Dividend } from "../../lib/api/payroll";

/** The distributions to non-residents, of any year: they go into D207, not D205. */
export function nonResidentCount(rows: readonly Pick<Dividend, "beneficiaryResident">[]): number {
  return rows.filter((r) => !r.beneficiaryResident).length;
}

/** "1 distribuire", "0 distribuiri", "3 distribuiri". */
export function distributionCount(n: number): string {
  return `${n} ${n === 1 ? "distribuire" : "distribuiri"}`;
}

/** The digits of a typed text (CNP fields). */
export function digitsOnly(text: string): string {
  return text.replace(/\D/g, "");
}

/** The income year a typed text names; an empty field or only zeros keeps the previous one. */
export function incomeYearFrom(text: string, previous: number): number {
  const n = Number(digitsOnly(text).slice(0, 4));
  return n > 0 ? n : previous;
}
