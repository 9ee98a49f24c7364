// The overview's figures (its months are in dashboardPeriods.ts, its ceiling banners in
// ceilingBanners.ts), worked out from the answers of the ledger, the invoices and the
// ceiling checks. Every sum is in integer bani read from the decimal texts the backend
// sends (never a floating-point sum); what a card shows is rounded to whole lei half away
// from zero by the shared money formatter.

import { initials } from "../../lib/format";
import { knownStatus, type InvoiceStatus } from "../../lib/invoiceStatus";
import { parseDec, round } from "../../lib/decimal";

// ---- amounts ------------------------------------------------------------------------

/** A decimal text (or number) as integer bani, half away from zero; missing or unreadable is 0. */
export function bani(value: unknown): bigint {
  if (typeof value === "bigint") return value;
  if (typeof value === "number") return Number.isFinite(value) ? bani(String(value)) : 0n;
  if (typeof value !== "string") return 0n;
  const exact = round(parseDec(value), 2);
  return exact.m * 10n ** BigInt(2 - exact.s);
}

/** Bani as the exact decimal text the money formatter takes ("-12.05"). */
export function baniText(value: bigint): string {
  const negative = value < 0n;
  const digits = (negative ? -value : value).toString().padStart(3, "0");
  return `${negative ? "-" : ""}${digits.slice(0, -2)}.${digits.slice(-2)}`;
}

/** Whole lei, half away from zero (1.50 → 2, −1.50 → −2). */
export function wholeLei(value: bigint): bigint {
  const negative = value < 0n;
  const magnitude = negative ? -value : value;
  const lei = (magnitude + 50n) / 100n;
  return negative ? -lei : lei;
}

function ratio(a: bigint, b: bigint): number {
  return Number(a) / Number(b);
}

// ---- cash ---------------------------------------------------------------------------

/** Each trend month's cash, in bani; a month whose answer failed or is missing counts as 0. */
export function cashTrend(answers: readonly (unknown | undefined)[]): bigint[] {
  return answers.map((a) => (a !== null && typeof a === "object" ? bani((a as { cashBank?: unknown }).cashBank) : 0n));
}

/**
 * Months the cash lasts at the trend's average monthly expense, as text with one decimal and a
 * point ("2.5"); null while the cash is unknown or the average is not above 0.
 */
export function runway(cash: bigint | null, trendExpenses: readonly bigint[]): string | null {
  if (cash === null || trendExpenses.length === 0) return null;
  const total = trendExpenses.reduce((a, b) => a + b, 0n);
  if (total <= 0n) return null;
  // cash ÷ (total ÷ n) to one decimal, half away from zero, at least 0.
  const n = BigInt(trendExpenses.length);
  const tenths = cash <= 0n ? 0n : (cash * n * 20n + total) / (total * 2n);
  // Written the Romanian way, with a decimal comma, as every other figure of the page.
  return `${tenths / 10n},${tenths % 10n}`;
}

/** The cash card's small bars: height 2 to 24 of 28 in proportion to the largest absolute month. */
export function cashBars(trend: readonly bigint[]): { height: number; negative: boolean }[] {
  const abs = trend.map((v) => (v < 0n ? -v : v));
  const max = abs.reduce((a, b) => (b > a ? b : a), 0n);
  return trend.map((v, i) => ({
    height: max === 0n ? 2 : Math.max(2, Math.round(ratio(abs[i], max) * 24)),
    negative: v < 0n,
  }));
}

// ---- ages ---------------------------------------------------------------------------

export type AgeTotals = { current: bigint; d130: bigint; d3160: bigint; d6190: bigint; over90: bigint; totalOutstanding: bigint };

export const AGE_PARTS = ["current", "d130", "d3160", "d6190", "over90"] as const;
export const AGE_COLOURS = ["var(--text)", "#71717A", "#F59E0B", "#EF4444", "#7F1D1D"] as const;
export const AGE_LABELS = ["Curent: ", "1-30 zile: ", "31-60 zile: ", "61-90 zile: ", ">90 zile: "] as const;

/** The `totals` of an aging answer in bani; a missing answer is all zero. */
export function ageTotals(answer: unknown): AgeTotals {
  const totals = answer !== null && typeof answer === "object" ? ((answer as { totals?: Record<string, unknown> }).totals ?? {}) : {};
  return {
    current: bani(totals.current),
    d130: bani(totals.d130),
    d3160: bani(totals.d3160),
    d6190: bani(totals.d6190),
    over90: bani(totals.over90),
    totalOutstanding: bani(totals.totalOutstanding),
  };
}

/** Receivables overdue more than 30 days. */
export function overdue30(t: AgeTotals): bigint {
  return t.d3160 + t.d6190 + t.over90;
}

/** Payables due within 30 days. */
export function due30(t: AgeTotals): bigint {
  return t.current + t.d130;
}

/** The age bar: each non-zero part's whole-percent share of the five; none when they sum to 0 or less. */
export function ageShares(t: AgeTotals): { part: (typeof AGE_PARTS)[number]; index: number; pct: number; amount: bigint }[] {
  const parts = AGE_PARTS.map((part) => t[part]);
  const sum = parts.reduce((a, b) => a + b, 0n);
  if (sum <= 0n) return [];
  return parts
    .map((amount, index) => ({ part: AGE_PARTS[index], index, amount, pct: Math.max(0, Math.round(ratio(amount, sum) * 100)) }))
    .filter((p) => p.amount !== 0n);
}

// ---- VAT ----------------------------------------------------------------------------

export type VatPosition = { collected: bigint; deductible: bigint; balance: bigint; kind: "payable" | "recoverable" | "zero" };

type BalanceRow = { accountCode?: string; periodDebit?: unknown; periodCredit?: unknown };

/** Collected (4427 credit − debit) and deductible (4426 debit − credit) VAT of the month's rows. */
export function vatPosition(rows: readonly BalanceRow[]): VatPosition {
  let collected = 0n;
  let deductible = 0n;
  for (const row of rows) {
    if (row.accountCode === "4427") collected += bani(row.periodCredit) - bani(row.periodDebit);
    else if (row.accountCode === "4426") deductible += bani(row.periodDebit) - bani(row.periodCredit);
  }
  const balance = collected - deductible;
  return { collected, deductible, balance, kind: balance > 0n ? "payable" : balance < 0n ? "recoverable" : "zero" };
}

// ---- result and turnover ------------------------------------------------------------

/** round(net ÷ revenue × 100) while revenue is above 0, else none. */
export function netMargin(netResult: unknown, totalRevenue: unknown): number | null {
  const revenue = bani(totalRevenue);
  if (revenue <= 0n) return null;
  return Math.round(ratio(bani(netResult) * 100n, revenue));
}

/** round((revenue − expense) ÷ revenue × 100), 0 while revenue is not above 0. */
export function grossMargin(totalRevenue: unknown, totalExpense: unknown): number {
  const revenue = bani(totalRevenue);
  if (revenue <= 0n) return 0;
  return Math.round(ratio((revenue - bani(totalExpense)) * 100n, revenue));
}

/** The turnover's change from the month before in whole percent; none while that month's is not above 0. */
export function turnoverChange(current: unknown, previous: unknown): number | null {
  const before = bani(previous);
  if (before <= 0n) return null;
  return Math.round(ratio((bani(current) - before) * 100n, before));
}

// ---- chart --------------------------------------------------------------------------

/** The largest of 1 leu and every revenue and expense of the trend, in bani. */
export function chartScale(values: readonly bigint[]): bigint {
  return values.reduce((a, b) => (b > a ? b : a), 100n);
}

/** A bar's height in pixels: max(4, round(value ÷ scale × 170)). */
export function barHeight(value: bigint, scale: bigint): number {
  return Math.max(4, Math.round(ratio(value, scale) * 170));
}

// ---- table and activity -------------------------------------------------------------

/** Up to two letters for a client's badge, "—" when the name yields none. */
export function clientInitials(name: string | null | undefined): string {
  const text = initials(name);
  return text === "" ? "—" : text;
}

export const DASHBOARD_CHIPS: Record<InvoiceStatus, { kind: "paid" | "late" | "wait" | "sent"; icon: string; key: string }> = {
  DRAFT: { kind: "sent", icon: "docText", key: "dashboard.status.draft" },
  QUEUED: { kind: "wait", icon: "clock", key: "dashboard.status.queued" },
  SUBMITTED: { kind: "wait", icon: "send", key: "dashboard.status.submitted" },
  VALIDATED: { kind: "paid", icon: "check", key: "dashboard.status.validated" },
  REJECTED: { kind: "late", icon: "xMark", key: "dashboard.status.rejected" },
  STORNED: { kind: "sent", icon: "undo", key: "dashboard.status.storned" },
};

/** The chip of an invoice's status; an unknown status shows the draft's. */
export function statusChip(status: string) {
  return DASHBOARD_CHIPS[knownStatus(status)];
}

const ACTIVITY_RULES: [string[], string][] = [
  [["REJECT"], "xMark"],
  [["SENT", "SUBMIT", "VALID", "ACCEPT"], "send"],
  [["SYNC"], "sync"],
  [["IMPORT", "RECEIV"], "docText"],
];

/** The icon of a notification in the activity card: the first rule whose word its type holds. */
export function activityIcon(notificationType: string | null | undefined): string {
  const type = (notificationType ?? "").toUpperCase();
  return ACTIVITY_RULES.find(([words]) => words.some((w) => type.includes(w)))?.[1] ?? "mail";
}

// ---- counting animation -------------------------------------------------------------

/** The shown value `elapsed` ms into the 500 ms count from 0: cubic ease-out. */
export function countingValue(target: number, elapsed: number, duration = 500): number {
  if (elapsed >= duration) return target;
  const t = Math.max(0, elapsed) / duration;
  return target * (1 - (1 - t) ** 3);
}
