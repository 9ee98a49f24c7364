// What the reports page hands each of its tabs: one reporting month of the active company,
// its bounds, and the month's invoices. The page asks the backend for the month's invoices
// alone (by their issue dates), and every tab reads that one answer.

import type { ReportView } from "../../routes";
import type { Invoice } from "../../lib/api/types";
import { monthBounds, monthPrefix } from "../../lib/months";
import { issuedOf } from "./monthInvoices";

export type ReportTabProps = {
  companyId: string;
  year: number;
  /** 1..12 */
  month: number;
  /** First and last day of the month, "YYYY-MM-DD". */
  dateFrom: string;
  dateTo: string;
  /** The month's invoices of every status, in list order. */
  monthInvoices: Invoice[];
  /** Of those, the ones the VAT return counts: sent to ANAF, validated, or credited since. */
  countedInvoices: Invoice[];
  invoicesLoading: boolean;
  selectView: (view: ReportView) => void;
};

export type MonthSlices = Pick<ReportTabProps, "dateFrom" | "dateTo" | "monthInvoices" | "countedInvoices">;

/** The month's bounds, its invoices (of those given, the ones issued that month) and the counted ones. */
export function monthSlices(items: readonly Invoice[], year: number, month: number): MonthSlices {
  const prefix = monthPrefix(year, month);
  const monthInvoices = items.filter((i) => (i.issueDate ?? "").startsWith(prefix));
  return {
    ...monthBounds(year, month),
    monthInvoices,
    countedInvoices: issuedOf(monthInvoices),
  };
}

/** The tabs that draw the invoice list, with the label of its load-error panel. */
export const INVOICE_LIST_TABS: Partial<Record<ReportView, string>> = {
  saft: "reports.frame.invoicesOfYear",
  "sales-journal": "reports.frame.invoicesOfPeriod",
  "accounting-export": "reports.frame.invoicesOfPeriod",
};

/** Locale key of each tab's label, in the order of the tab bar. */
export const TAB_LABEL_KEYS: Record<ReportView, string> = {
  tva: "reports.tabs.tva",
  etva: "reports.tabs.etva",
  d390: "reports.tabs.d390",
  d394: "reports.tabs.d394",
  d101: "reports.tabs.d101",
  d100: "reports.tabs.d100",
  D301: "reports.tabs.d301",
  D700: "reports.tabs.d700",
  D710: "reports.tabs.d710",
  salariu: "reports.tabs.salary",
  saft: "reports.tabs.saft",
  "sales-journal": "reports.tabs.salesJournal",
  "purchase-journal": "reports.tabs.purchaseJournal",
  "accounting-export": "reports.tabs.accountingExport",
  aging: "reports.tabs.aging",
};
