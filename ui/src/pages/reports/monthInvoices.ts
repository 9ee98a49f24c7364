// What the reports read of a month's invoices: how many there are and how many of them the
// VAT return counts (counts the backend makes, no row read), one page of them at a time for
// the table that lists them, and an invoice's amounts in lei. A busy month holds thousands of
// invoices: none of its screens reads them all.

import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { api } from "../../lib/api";
import { decToText, mul, parseDec, round, type Dec } from "../../lib/decimal";
import { invoiceKeys } from "../../lib/queries/invoices";

/** The statuses of the invoices the VAT return counts: sent to ANAF, validated by it, or credited since. */
export const DECLARED_STATUSES: readonly string[] = ["QUEUED", "SUBMITTED", "VALIDATED", "STORNED"];

/** The rows of the month's invoice table on one page. */
export const MONTH_TABLE_PAGE = 50;

/** The month's invoices of every status, and those the VAT return counts (a draft, a rejected or a cancelled one is not). */
export type MonthInvoiceCounts = { all: number; counted: number };

/** Both counts of a month, asked as two pages of no rows: the backend answers their totals alone. */
export async function fetchMonthInvoiceCounts(companyId: string, dateFrom: string, dateTo: string): Promise<MonthInvoiceCounts> {
  const none = { offset: 0, limit: 0 };
  const [all, counted] = await Promise.all([
    api.invoices.list({ companyId, dateFrom, dateTo, page: none }),
    api.invoices.list({ companyId, dateFrom, dateTo, statuses: [...DECLARED_STATUSES], page: none }),
  ]);
  return { all: all.total, counted: counted.total };
}

/** The counts of the month; the page and its tabs share the one cached answer. */
export function useMonthInvoiceCounts(companyId: string | null, dateFrom: string, dateTo: string) {
  return useQuery({
    queryKey: invoiceKeys.list({ companyId: companyId ?? "", dateFrom, dateTo, counts: true }),
    queryFn: () => fetchMonthInvoiceCounts(companyId ?? "", dateFrom, dateTo),
    enabled: !!companyId,
  });
}

/** One page (1-based) of the month's invoices of every status, in list order. */
export function fetchMonthInvoicePage(companyId: string, dateFrom: string, dateTo: string, page: number) {
  return api.invoices.list({ companyId, dateFrom, dateTo, page: { offset: (Math.max(1, page) - 1) * MONTH_TABLE_PAGE, limit: MONTH_TABLE_PAGE } });
}

/** A page of the month's invoices; the page shown stays while the next is read. */
export function useMonthInvoicePage(companyId: string, dateFrom: string, dateTo: string, page: number) {
  return useQuery({
    queryKey: invoiceKeys.list({ companyId, dateFrom, dateTo, tablePage: page }),
    queryFn: () => fetchMonthInvoicePage(companyId, dateFrom, dateTo, page),
    enabled: companyId !== "",
    placeholderData: keepPreviousData,
  });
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
