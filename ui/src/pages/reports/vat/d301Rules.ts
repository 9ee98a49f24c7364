// The D301 return's sections and totals.

import type { D301Sectiune } from "../../../lib/api/declarations";
import { add, decToText, parseDec, ZERO } from "../../../lib/decimal";
import { formatMoney } from "../../../lib/format";

export const D301_SECTIONS: Record<number, string> = {
  1: "1 — AIC bunuri taxabile (art.268 alin.3 lit.c)",
  2: "2 — AIC mijloace transport noi (art.268 alin.3 lit.b)",
  3: "3 — AIC produse accizabile (art.268 alin.3 lit.d)",
  4: "4 — Servicii intracomunitare art.307(2)",
  5: "5 — Alte operațiuni taxare inversă (art.307(3),(5),(6))",
};

/** An amount of a row as text: exact decimals summed, never through binary fractions. */
export function amountText(v: string | number | undefined): string {
  if (v === undefined || v === null || v === "") return "";
  const text = String(v);
  return /^-?\d+(\.\d+)?$/.test(text.trim()) ? formatMoney(text.trim()) : text;
}

export function d301Totals(rows: readonly D301Sectiune[]): { baza: string; tva: string } {
  let baza = ZERO;
  let tva = ZERO;
  for (const r of rows) {
    baza = add(baza, parseDec(String(r.baza ?? "0")));
    tva = add(tva, parseDec(String(r.tva ?? "0")));
  }
  return { baza: decToText(baza), tva: decToText(tva) };
}
