// The fixed-assets screen's own arithmetic: straight-line estimates for display, the
// tabs an asset falls in, the month the run is sent for and the input the form sends.
// The booked figures are the backend's; everything here is an estimate.

import type { FixedAsset, FixedAssetInput, InvoiceLineInBooks } from "../../lib/api/accounting";
import { dateTimeFormat, parseAmount } from "../../lib/format";
import { searchKey } from "../../lib/searchText";
import { formatDate } from "../../lib/format";

export type Tab = "active" | "full" | "disposed";
export const METHODS = ["liniara", "degresiva", "accelerata", "super_accelerata"] as const;
export const MAX_ROWS = 1000;

const YM = /^(\d{4})-(\d{1,2})/;

function yearMonth(text: string | null | undefined): { y: number; m: number } | null {
  const match = YM.exec((text ?? "").trim());
  return match ? { y: Number(match[1]), m: Number(match[2]) } : null;
}

export type Estimate = { cost: number; monthly: number; charged: number; accumulated: number; remaining: number; life: number };

/** The straight-line estimate of an asset after the given month. */
export function estimateStraightLine(a: FixedAsset, year: number, month: number): Estimate {
  const cost = parseAmount(a.acquisitionCost);
  const life = a.lifeMonths;
  const monthly = life > 0 ? cost / life : 0;
  const start = yearMonth(a.startUpDate || a.dateOfAcquisition);
  let end = { y: year, m: month };
  const disposal = yearMonth(a.disposalDate);
  if (disposal && disposal.y * 12 + disposal.m < end.y * 12 + end.m) end = disposal;
  let charged = 0;
  if (start && life > 0) charged = Math.min(life, Math.max(0, (end.y - start.y) * 12 + (end.m - start.m)));
  const accumulated = monthly * charged;
  return { cost, monthly, charged, accumulated, remaining: cost - accumulated, life };
}

export function tabOf(a: FixedAsset, e: Estimate): Tab {
  if (!a.active) return "disposed";
  return e.life > 0 && e.charged >= e.life ? "full" : "active";
}

/** First and last day of a month, YYYY-MM-DD, the last from the calendar. */
export function monthBounds(year: number, month: number): { from: string; to: string } {
  const pad = (n: number) => String(n).padStart(2, "0");
  const last = new Date(year, month, 0).getDate();
  return { from: `${year}-${pad(month)}-01`, to: `${year}-${pad(month)}-${pad(last)}` };
}

/** The commissioning day (else the acquisition day) as "12.06.2024"; "—" without one. */
export function pifText(a: Pick<FixedAsset, "startUpDate" | "dateOfAcquisition">): string {
  return dayText(a.startUpDate || a.dateOfAcquisition);
}

export function dayText(date: string | null | undefined): string {
  const day = (date ?? "").trim();
  if (!/^\d{4}-\d{2}-\d{2}$/.test(day)) return "—";
  return formatDate(day) || "—";
}

/** "6811 = 2813" as the preview guesses it: 281 and the third character of the account. */
export function previewEntry(account: string): string {
  const third = account.trim()[2];
  return `6811 = 281${third ?? "x"}`;
}

/** The assets the run would charge in the selected month (an estimate). */
export function previewAssets(list: FixedAsset[], year: number, month: number): { asset: FixedAsset; amount: number }[] {
  const out: { asset: FixedAsset; amount: number }[] = [];
  for (const a of list) {
    if (!a.active || a.lifeMonths <= 0) continue;
    const start = yearMonth(a.startUpDate || a.dateOfAcquisition);
    if (!start) continue;
    const since = (year - start.y) * 12 + (month - start.m);
    if (since < 1 || since > a.lifeMonths) continue;
    out.push({ asset: a, amount: estimateStraightLine(a, year, month).monthly });
  }
  return out;
}

export function matches(a: FixedAsset, search: string): boolean {
  const q = searchKey(search.trim());
  if (!q) return true;
  return [a.assetCode, a.description, a.accountId].some((v) => searchKey(v).includes(q));
}

export type FormValues = {
  description: string;
  code: string;
  account: string;
  acqDate: string;
  pifDate: string;
  cost: string;
  life: string;
  method: string;
  subgroup: string;
  isNew: boolean;
  /** Where the asset came from ("factura", "furnizor", "preluare"); "" keeps what the card has. */
  source?: string;
  /** The received invoice's line the asset was bought on: the invoice books it, the card does not. */
  line?: InvoiceLineInBooks | null;
  /** The supplier's name, as the invoice names it or as typed. */
  supplierName?: string;
  /** The user said the card is another asset than the invoice line found with the same cost. */
  confirmOther?: boolean;
};

export { isFixedAssetAccount } from "../../lib/fixedAssetAccounts";

/** The form tied to an invoice's line: its account, its source, its supplier, and its cost when none is typed. */
export function tieToLine(v: FormValues, line: InvoiceLineInBooks): FormValues {
  return {
    ...v,
    line,
    source: "factura",
    account: line.account,
    supplierName: v.supplierName?.trim() ? v.supplierName : line.supplierName,
    cost: v.cost.trim() && Number(v.cost) !== 0 ? v.cost : line.amount,
    description: v.description.trim() ? v.description : line.lineName,
    acqDate: v.acqDate || line.issueDate,
    // The card is put in service on the day it was bought unless told otherwise: the
    // form shows the day the card will be stored with, the one the list then shows.
    pifDate: v.pifDate || v.acqDate || line.issueDate,
    confirmOther: false,
  };
}

/** Whether the form asks the books, before it saves, if an invoice line already books what the card would. */
export function asksBeforeBooking(v: FormValues, editing: boolean): boolean {
  if (editing || v.line || v.confirmOther) return false;
  return v.source !== "factura";
}

/** The input the form sends; a blank description is refused before anything is sent. */
export function assetInput(v: FormValues): { input: FixedAssetInput } | { error: "descRequired" } {
  if (!v.description.trim()) return { error: "descRequired" };
  const life = Number.parseInt(v.life.trim(), 10);
  const superAccelerated = v.method === "super_accelerata";
  return {
    input: {
      assetCode: v.code.trim() || "MF",
      description: v.description.trim(),
      accountId: v.account.trim() || "213",
      dateOfAcquisition: v.acqDate || v.pifDate,
      startUpDate: v.pifDate || v.acqDate,
      acquisitionCost: v.cost.trim() || "0",
      lifeMonths: Number.isFinite(life) && /^\d+$/.test(v.life.trim()) ? life : 0,
      depreciationMethod: v.method,
      isNew: v.isNew,
      subgroup: superAccelerated && v.subgroup.trim() ? v.subgroup.trim() : null,
      ...(v.source ? { acquisitionSource: v.source } : {}),
      ...(v.supplierName?.trim() ? { supplierName: v.supplierName.trim() } : {}),
      ...(v.line ? { receivedInvoiceId: v.line.receivedInvoiceId, receivedLinePosition: v.line.position } : {}),
      ...(v.confirmOther ? { confirmOtherAcquisition: true } : {}),
    },
  };
}

/** A date typed as YYYY-MM-DD (the backend checks the calendar). */
export function looksLikeDate(text: string): boolean {
  return /^\d{4}-\d{2}-\d{2}$/.test(text.trim());
}

/** The month's full name in the interface language. */
export function monthName(language: string, month: number): string {
  return dateTimeFormat(language, { month: "long" }).format(new Date(2000, month - 1, 1));
}
