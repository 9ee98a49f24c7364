// The pure rules of the Z report page: dates, sums, the print document.

import { add, compare, decToNumber, decToText, mul, parseDec, round, ZERO } from "../../lib/decimal";
import { formatDate, formatMoney, formatNumber, parseAmount } from "../../lib/format";

/** 2026-03-05 → "05.03.2026", the one date form of the product; empty → "—". */
export function zDate(value: string | null | undefined): string {
  return formatDate(value) || "—";
}

export { localToday } from "../../lib/format";

/** numerar + card + tichete as the decimal text the backend takes. */
/**
 * The report's total: the exact sum of what its takings fields read (plain decimal texts, an
 * empty field is 0), with two decimals; null while a field holds a refused value.
 */
export function zTotal(numerar: string | null, card: string | null, tichete: string | null): string | null {
  let sum = ZERO;
  for (const value of [numerar, card, tichete]) {
    if (value === null) return null;
    sum = add(sum, parseDec(value === "" ? "0" : value));
  }
  const [whole, fraction = ""] = decToText(round(sum, 2)).split(".");
  return `${whole}.${fraction.padEnd(2, "0")}`;
}

/** A typed whole number, `fallback` when unreadable or below `min`. */
export function wholeOr(text: string, fallback: number, min: number): number {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) || n < min ? fallback : n;
}

/** Plain decimal text, "" (0) or null (a refused field) as an exact decimal; null stays null. */
function decOf(value: string | null): ReturnType<typeof parseDec> | null {
  if (value === null) return null;
  return parseDec(value.trim() === "" ? "0" : value.trim());
}

/** Σ(base + VAT) of the report's VAT lines, exact, as read by their fields; null while one holds a refused value. */
export function vatSumExact(lines: { baza: string | null; tva: string | null }[]): ReturnType<typeof parseDec> | null {
  let sum = ZERO;
  for (const l of lines) {
    const b = decOf(l.baza);
    const v = decOf(l.tva);
    if (b === null || v === null) return null;
    sum = add(sum, add(b, v));
  }
  return sum;
}

export function vatSum(lines: { baza: string | null; tva: string | null }[]): number {
  const sum = vatSumExact(lines);
  return sum === null ? Number.NaN : decToNumber(sum);
}

/** Whether the VAT lines add up to the report's total, within a ban; never while a field is refused. */
export function vatSumMatches(lines: { baza: string | null; tva: string | null }[], total: string): boolean {
  const sum = vatSumExact(lines);
  if (sum === null) return false;
  const gap = add(sum, mul(parseDec(total), parseDec("-1")));
  return compare(gap, parseDec("0.01")) <= 0 && compare(gap, parseDec("-0.01")) >= 0;
}

/** Sales of the report that no linked invoice covers. */
export function directRevenue(total: string, links: { amount: string }[]): number {
  return parseAmount(total) - links.reduce((s, l) => s + parseAmount(l.amount), 0);
}

export type PrintData = {
  companyName: string;
  serieCasa: string;
  nrZ: number;
  reportDate: string;
  nrBonuri: number;
  total: string;
  numerar: string;
  card: string;
  tichete: string;
  lines: { rate: string; baza: string; tva: string }[];
};


/**
 * Fills the print window through the DOM: every stored text (the legal name, the series,
 * the amounts) goes in as text, never as markup, so nothing in it can run in a window
 * that shares the page's origin.
 */
export function fillPrintDocument(doc: Document, d: PrintData): void {
  doc.title = `Raport Z ${d.nrZ}`;
  const body = doc.body;
  body.replaceChildren();
  body.style.fontFamily = "monospace";
  body.style.fontSize = "12px";
  body.style.maxWidth = "400px";
  const el = (tag: string, text?: string, center = false) => {
    const e = doc.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (center) e.style.textAlign = "center";
    return e;
  };
  body.append(el("h3", d.companyName, true));
  body.append(el("div", "RAPORT Z DE ÎNCHIDERE ZILNICĂ", true));
  body.append(el("div", `Seria: ${d.serieCasa} | Nr. Z: ${d.nrZ}`, true));
  body.append(el("div", `Data: ${zDate(d.reportDate)}`, true));
  body.append(el("div", `Nr. bonuri: ${d.nrBonuri}`, true));
  const table = (rows: string[][], head?: string[]) => {
    const t = el("table");
    t.style.width = "100%";
    if (head) {
      const tr = el("tr");
      for (const h of head) tr.append(el("th", h));
      t.append(tr);
    }
    for (const r of rows) {
      const tr = el("tr");
      for (const c of r) tr.append(el("td", c));
      t.append(tr);
    }
    return t;
  };
  body.append(
    table(
      d.lines.map((l) => [`${l.rate}%`, formatMoney(l.baza), formatMoney(l.tva), formatMoney(decToText(round(add(parseDec(l.baza), parseDec(l.tva)), 2)))]),
      ["Cotă TVA", "Bază", "TVA", "Total"],
    ),
  );
  const rows: string[][] = [
    ["TOTAL", `${formatMoney(d.total)} RON`],
    ["Numerar", `${formatMoney(d.numerar)} RON`],
    ["Card", `${formatMoney(d.card)} RON`],
  ];
  if (parseAmount(d.tichete) > 0) rows.push(["Tichete", `${formatMoney(d.tichete)} RON`]);
  rows.push(["TVA TOTAL", `${formatNumber(d.lines.reduce((s, l) => s + parseAmount(l.tva), 0), 2)} RON`]);
  const totals = table(rows);
  const first = totals.querySelector("tr");
  if (first) first.style.fontWeight = "bold";
  body.append(totals);
  body.append(el("p", "Document emis conform HG 479/2003 art.64(2)", true));
}
