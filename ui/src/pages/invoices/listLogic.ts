// The issued-invoice list works on the rows it loaded: tabs, month, amount range and the
// search text are all applied here, and the footer sums are taken over what passes.

import { readNumberText } from "../../lib/numberText";
import type { Invoice, InvoiceListRow } from "../../lib/api/types";
import { parseAmount, romaniaDay } from "../../lib/format";

import { INVOICE_STATUSES, knownStatus, STATUS_LOOK, type InvoiceStatus } from "../../lib/invoiceStatus";
import { searchKey } from "../../lib/searchText";
export { INVOICE_STATUSES, knownStatus, STATUS_LOOK, type InvoiceStatus };

export const TABS = ["all", "VALIDATED", "SUBMITTED", "QUEUED", "REJECTED", "DRAFT", "STORNED"] as const;
export type Tab = (typeof TABS)[number];

export type ListFilters = {
  tab: Tab;
  month: string | null;
  errorsOnly: boolean;
  min: string;
  max: string;
  search: string;
};

export const NO_FILTERS: ListFilters = { tab: "all", month: null, errorsOnly: false, min: "", max: "", search: "" };

/** A bound as the filter field keeps it (plain decimal text) or as typed; unreadable is no bound. */
function bound(text: string): number | null {
  const reading = readNumberText(text);
  return reading.kind === "ok" ? Number(reading.value) : null;
}

/** The rows that pass every filter in turn: status, month, total range, search text (in the
 *  number, the client's name and its fiscal code, which each row carries). */
export function filterInvoices(rows: InvoiceListRow[], filters: ListFilters): InvoiceListRow[] {
  const min = bound(filters.min);
  const max = bound(filters.max);
  const needle = searchKey(filters.search.trim());
  return rows.filter((row) => {
    if (filters.errorsOnly) {
      if (row.status !== "REJECTED") return false;
    } else if (filters.tab !== "all" && row.status !== filters.tab) return false;
    if (filters.month !== null && row.issueDate.slice(0, 7) !== filters.month) return false;
    const total = parseAmount(row.totalAmount);
    if (min !== null && total < min) return false;
    if (max !== null && total > max) return false;
    if (needle !== "") {
      const hay = [row.fullNumber, row.contactName ?? "", row.contactCui ?? ""].map((s) => searchKey(s));
      if (!hay.some((s) => s.includes(needle))) return false;
    }
    return true;
  });
}

/** Counts of the tabs: "all" is the backend's total, the others count loaded rows. */
export function tabCounts(rows: InvoiceListRow[], total: number): Record<Tab, number> {
  const counts = Object.fromEntries(TABS.map((tab) => [tab, 0])) as Record<Tab, number>;
  counts.all = total;
  for (const row of rows) {
    const status = row.status as Tab;
    if (status in counts && status !== "all") counts[status] += 1;
  }
  return counts;
}

/** Months present in the rows, newest first. */
export function monthsOf(rows: InvoiceListRow[]): string[] {
  return [...new Set(rows.map((r) => r.issueDate.slice(0, 7)).filter((m) => /^\d{4}-\d{2}$/.test(m)))].sort().reverse();
}

export function activeFilterCount(filters: ListFilters): number {
  return (filters.errorsOnly ? 1 : 0) + (filters.min.trim() !== "" ? 1 : 0) + (filters.max.trim() !== "" ? 1 : 0);
}

export type Footer = { net: number; vat: number; total: number; otherCurrency: number };

/** Sums over the filtered rows in lei; rows in another currency are only counted. */
export function footerSums(rows: InvoiceListRow[]): Footer {
  const out: Footer = { net: 0, vat: 0, total: 0, otherCurrency: 0 };
  for (const row of rows) {
    if (row.currency !== "RON") {
      out.otherCurrency += 1;
      continue;
    }
    out.net += parseAmount(row.subtotalAmount);
    out.vat += parseAmount(row.vatAmount);
    out.total += parseAmount(row.totalAmount);
  }
  return out;
}

/** Notes as shown: a credit note's leading link marker (up to its first "|") is left out. */
export function displayNotes(notes: string | null | undefined): string {
  const text = notes ?? "";
  if (!text.startsWith("STORNO_OF:")) return text;
  const bar = text.indexOf("|");
  return bar === -1 ? "" : text.slice(bar + 1);
}

/** Which actions the invoice page offers for an invoice. */
export function detailActions(invoice: Pick<Invoice, "status" | "stornoOfInvoiceId" | "invoiceKind" | "anafUploadId" | "xmlPath" | "anafIndex">) {
  const validated = invoice.status === "VALIDATED";
  return {
    storno: validated && invoice.stornoOfInvoiceId === null,
    advance: validated && invoice.invoiceKind === "standard",
    devalidate: validated && invoice.anafUploadId === null,
    payment: invoice.status !== "DRAFT" && invoice.status !== "STORNED",
    edit: invoice.status === "DRAFT",
    // The submission builds and archives the XML itself.
    submit: invoice.status === "DRAFT",
    // The status is asked by the upload index; a QUEUED invoice without one is looked up in the SPV.
    checkStatus: invoice.status === "SUBMITTED" || invoice.status === "QUEUED" || invoice.anafUploadId !== null,
    // Rejected by ANAF: back to a draft with its number and date, to be corrected and sent again.
    reopen: invoice.status === "REJECTED",
  };
}

/** Step of the progress strip: 0 draft, 1 sent, 2 validated, 3 paid. */
export function progressStep(invoice: Pick<Invoice, "status" | "anafValidatedAt" | "anafSubmittedAt">, paymentStatus: string | null): number {
  if (paymentStatus === "PAID") return 3;
  if (invoice.anafValidatedAt !== null || invoice.status === "VALIDATED" || invoice.status === "STORNED") return 2;
  if (invoice.anafSubmittedAt !== null || invoice.status === "SUBMITTED" || invoice.status === "QUEUED") return 1;
  return 0;
}

// ---------------------------------------------------------------------------------------
// The e-Factura deadline: five working days from the issue date, counted from the day after it.

function orthodoxEaster(year: number): Date {
  const a = year % 4;
  const b = year % 7;
  const c = (19 * (year % 19) + 15) % 30;
  const d = (2 * a + 4 * b - c + 34) % 7;
  const month = Math.floor((c + d + 114) / 31);
  const day = ((c + d + 114) % 31) + 1;
  return new Date(year, month - 1, day + 13);
}

function dayKey(date: Date): string {
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
}

function holidays(year: number): Set<string> {
  const out = new Set<string>();
  const fixed: [number, number][] = [[1, 1], [1, 2], [1, 6], [1, 7], [1, 24], [5, 1], [6, 1], [8, 15], [11, 30], [12, 1], [12, 25], [12, 26]];
  for (const [m, d] of fixed) out.add(dayKey(new Date(year, m - 1, d)));
  const easter = orthodoxEaster(year);
  for (const offset of [-2, 0, 1, 49, 50]) {
    out.add(dayKey(new Date(easter.getFullYear(), easter.getMonth(), easter.getDate() + offset)));
  }
  return out;
}

/** The deadline of an issue date and the whole days left from `today`, or null without a banner. */
export function efacturaDeadline(issueDate: string, status: string, today: Date): { deadline: Date; daysLeft: number } | null {
  if (!(issueDate >= "2026-01-01")) return null;
  if (!["DRAFT", "QUEUED", "REJECTED"].includes(status)) return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(issueDate.trim());
  if (!match) return null;
  const year = Number(match[1]);
  const off = new Set([...holidays(year), ...holidays(year + 1)]);
  // A term of days starts the day after the issue (Cod civil, art. 2553): the issue day is not counted.
  const cursor = new Date(year, Number(match[2]) - 1, Number(match[3]) + 1);
  let counted = 0;
  for (;;) {
    const weekday = cursor.getDay();
    if (weekday !== 0 && weekday !== 6 && !off.has(dayKey(cursor))) {
      counted += 1;
      if (counted === 5) break;
    }
    cursor.setDate(cursor.getDate() + 1);
  }
  // The days left are counted from today in Romania, whatever the computer's zone.
  const now = romaniaDay(today);
  const start = new Date(now.year, now.month - 1, now.day);
  const daysLeft = Math.round((cursor.getTime() - start.getTime()) / 86_400_000);
  return { deadline: cursor, daysLeft };
}
