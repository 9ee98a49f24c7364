// Every invoice issued in one month, asked of the backend by the month's issue dates and read
// page after page: the page's list of the company's first 10000 invoices would silently leave
// out the later ones of a month. The reports page and its tabs share the one cached answer.

import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/types";
import { queryKeys } from "../../lib/queryKeys";
import { decToText, mul, parseDec, round, type Dec } from "../../lib/decimal";

const PAGE = 10_000;

export function monthInvoicesKey(companyId: string, dateFrom: string, dateTo: string) {
  return queryKeys.invoices.list({ companyId, dateFrom, dateTo, all: true });
}

export async function fetchMonthInvoices(companyId: string, dateFrom: string, dateTo: string): Promise<Invoice[]> {
  const out: Invoice[] = [];
  for (let offset = 0; ; offset += PAGE) {
    const page = await api.invoices.list({ companyId, dateFrom, dateTo, page: { offset, limit: PAGE } });
    out.push(...page.items);
    if (page.items.length < PAGE || out.length >= page.total) return out;
  }
}

/** The month's invoices that are issued (validated by ANAF, or credited since): a draft or one still at ANAF is not counted. */
export function issuedOf(invoices: Invoice[]): Invoice[] {
  return invoices.filter((i) => i.status === "VALIDATED" || i.status === "STORNED");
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
