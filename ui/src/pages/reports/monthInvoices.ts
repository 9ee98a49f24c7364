// What the reports count of a month's invoices (read through useMonthInvoices): the issued
// ones, and an invoice's amounts in lei.

import type { Invoice } from "../../lib/api/types";
import { decToText, mul, parseDec, round, type Dec } from "../../lib/decimal";

/** The statuses of the invoices the VAT return counts: sent to ANAF, validated by it, or credited since. */
export const DECLARED_STATUSES: readonly string[] = ["QUEUED", "SUBMITTED", "VALIDATED", "STORNED"];

/** The month's invoices the VAT return counts: a draft, a rejected one or one cancelled is not. */
export function issuedOf(invoices: Invoice[]): Invoice[] {
  return invoices.filter((i) => DECLARED_STATUSES.includes(i.status));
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
