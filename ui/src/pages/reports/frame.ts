// What the reports page hands each of its tabs: one reporting month of the active company,
// its bounds, and how many invoices the month holds. The page asks the backend to count the
// month's invoices (by their issue dates); a tab that lists them reads them a page at a time.

import type { ReportView } from "../../routes";
import { monthBounds } from "../../lib/months";

export type ReportTabProps = {
  companyId: string;
  year: number;
  /** 1..12 */
  month: number;
  /** First and last day of the month, "YYYY-MM-DD". */
  dateFrom: string;
  dateTo: string;
  /** How many invoices of every status the month holds; 0 until counted. */
  monthCount: number;
  /** Of those, how many the VAT return counts: sent to ANAF, validated, or credited since. */
  countedCount: number;
  invoicesLoading: boolean;
  selectView: (view: ReportView) => void;
};

export type MonthSlices = Pick<ReportTabProps, "dateFrom" | "dateTo" | "monthCount" | "countedCount">;

/** The month's bounds and its counts as the backend answered them (none yet: 0). */
export function monthSlices(counts: { all: number; counted: number } | undefined, year: number, month: number): MonthSlices {
  return { ...monthBounds(year, month), monthCount: counts?.all ?? 0, countedCount: counts?.counted ?? 0 };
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
