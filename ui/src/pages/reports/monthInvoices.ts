// What the reports count of a month's invoices (read through useMonthInvoiceCounts and
// useMonthInvoicePage): the statuses the VAT return counts, the table's page view, and an
// invoice's amounts in lei.

import { decToText, mul, parseDec, round, type Dec } from "../../lib/decimal";
import { MONTH_TABLE_PAGE } from "../../lib/queries/invoices";

export { MONTH_TABLE_PAGE };

export type TablePageView = { page: number; pages: number; first: number; last: number; buttons: number[] };

/** The page of the month's invoice table capped at its last, its first and last row (1-based) and at most five page buttons. */
export function tablePageView(total: number, chosen: number, size: number = MONTH_TABLE_PAGE): TablePageView {
  const pages = Math.max(1, Math.ceil(total / size));
  const page = Math.min(Math.max(1, chosen), pages);
  const start = Math.max(1, Math.min(page - 2, pages - 4));
  const end = Math.min(pages, start + 4);
  const buttons: number[] = [];
  for (let i = start; i <= end; i++) buttons.push(i);
  return { page, pages, first: total === 0 ? 0 : (page - 1) * size + 1, last: Math.min(total, page * size), buttons };
}

/**
 * An invoice's amount in lei, as the books hold it: a lei invoice as stored, a foreign one at
 * its own exchange rate rounded to the ban; null for a foreign invoice without a rate (it is
 * never shown as if its amounts were lei).
 */
export function amountInLei(amount: string | number | null | undefined, currency: string | null | undefined, rate: number | string | null | undefined): string | null {
  const text = amount === null || amount === undefined ? "0" : String(amount);
  const cur = (currency ?? "RON").trim().toUpperCase();
  if (cur === "" || cur === "RON" || cur === "LEI") return twoDecimals(round(parseDec(text), 2));
  const r = rate === null || rate === undefined ? NaN : Number(rate);
  if (!Number.isFinite(r) || r <= 0) return null;
  return twoDecimals(round(mul(parseDec(text), parseDec(String(rate))), 2));
}

function twoDecimals(d: Dec): string {
  const t = decToText(d);
  const [whole, fraction = ""] = t.split(".");
  return `${whole}.${fraction.padEnd(2, "0")}`;
}
