// The pure parts of the bank screens: the statement currency shown by the balances, the
// line counters, the month of the cash register, its rows grouped by day, and the printed
// document of the register.

import type { AccountLedger, AccountLedgerEntry } from "../../lib/api/accounting";
import type { BankStatement, BankTransaction } from "../../lib/api/treasury";
import { parseAmount } from "../../lib/format";

/** The page reads at most this many bytes of a statement file; the backend refuses more too. */
export const MAX_STATEMENT_BYTES = 10 * 1024 * 1024;

/** The currency written after a statement's balances: its own; an older statement without one
 * keeps "RON", except a CSV one, whose currency was never known. */
export function statementCurrency(s: Pick<BankStatement, "currency" | "sourceFormat">): string {
  const own = (s.currency ?? "").trim();
  if (own !== "") return own;
  return s.sourceFormat === "CSV" ? "" : "RON";
}

export function lineCounts(lines: readonly Pick<BankTransaction, "status">[]) {
  const counts = { MATCHED: 0, UNMATCHED: 0, IGNORED: 0 };
  for (const l of lines) if (l.status in counts) counts[l.status as keyof typeof counts] += 1;
  return counts;
}

export type Month = { year: number; month: number }; // month 1..12

const pad2 = (n: number) => String(n).padStart(2, "0");

/** The first and the last day of the month, YYYY-MM-DD. */
export function monthBounds({ year, month }: Month): { from: string; to: string } {
  const last = new Date(year, month, 0).getDate();
  return { from: `${year}-${pad2(month)}-01`, to: `${year}-${pad2(month)}-${pad2(last)}` };
}

import { MONTH_KEYS } from "../../lib/months";
import { formatDate } from "../../lib/format";
export { MONTH_KEYS };
/** "05.03.2025" for a text that begins with 2025-03-05, as every screen writes a day. */
export function dayLabel(day: string): string {
  return formatDate(day) || day;
}

/** registru-casa-5311-2025-03.html */
export function printFileName(account: string, { year, month }: Month): string {
  return `registru-casa-${account}-${year}-${pad2(month)}.html`;
}

export type DayGroup = { day: string; entries: AccountLedgerEntry[]; debit: number; credit: number; balance: string };

/** An entry's running balance with its sign: the ledger sends its size and its side, a credit balance is below zero. */
export function signedBalance(e: Pick<AccountLedgerEntry, "balance" | "balanceSide">): string {
  const size = String(e.balance ?? "0").trim();
  if (e.balanceSide !== "C" || parseAmount(size) === 0) return size;
  return size.startsWith("-") ? size.slice(1) : `-${size}`;
}

/** The entries by day (the first ten characters of `date`), days in the order they first occur. */
export function groupByDay(entries: readonly AccountLedgerEntry[]): DayGroup[] {
  const groups: DayGroup[] = [];
  const index = new Map<string, DayGroup>();
  for (const e of entries) {
    const day = e.date.slice(0, 10);
    let g = index.get(day);
    if (!g) {
      g = { day, entries: [], debit: 0, credit: 0, balance: "0" };
      index.set(day, g);
      groups.push(g);
    }
    g.entries.push(e);
    g.debit += parseAmount(e.debit);
    g.credit += parseAmount(e.credit);
    g.balance = signedBalance(e);
  }
  return groups;
}

/**
 * The document of a register row as the user knows it. The ledger names a cash entry by its
 * journal ("CASA CH-1"); the register shows the number alone, and money taken in as the
 * receipt that was handed for it ("Chitanța CH-1"). Rows of other journals keep their text.
 */
export function cashDocument(e: Pick<AccountLedgerEntry, "document" | "debit">): { receipt: boolean; number: string } | null {
  const m = /^CASA\s+(\S.*)$/.exec(e.document.trim());
  if (!m) return null;
  return { receipt: parseAmount(e.debit) > 0, number: m[1] };
}

export type Tiles = { opening: number; debit: number; credit: number; closing: number };

export function tiles(a: AccountLedger | null | undefined): Tiles {
  if (!a) return { opening: 0, debit: 0, credit: 0, closing: 0 };
  return {
    opening: parseAmount(a.openingDebit) - parseAmount(a.openingCredit),
    debit: parseAmount(a.totalDebit),
    credit: parseAmount(a.totalCredit),
    closing: parseAmount(a.closingDebit) - parseAmount(a.closingCredit),
  };
}

/** The foreign amount "120,50 EUR", or "—". */
export function foreignAmount(e: AccountLedgerEntry): string {
  if (!e.amountFxForeign || !e.currencyCode) return "—";
  return `${e.amountFxForeign.replace(".", ",")} ${e.currencyCode}`;
}

/** The rate of a foreign entry with four decimals and a decimal comma, or "—". */
export function entryRate(e: AccountLedgerEntry): string {
  const fx = parseAmount(e.amountFxForeign);
  if (!e.amountFxForeign || fx === 0) return "—";
  const debit = parseAmount(e.debit);
  const lei = debit > 0 ? debit : parseAmount(e.credit);
  return (lei / fx).toFixed(4).replace(".", ",");
}

const escapeTitle = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/** The register as a document of its own, printed by the browser that opens it. */
export function printDocument(title: string, tableHtml: string): string {
  return `<!doctype html>
<html lang="ro">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeTitle(title)}</title>
<style>
@page { size: A4; margin: 14mm; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; box-sizing: border-box; }
body { margin: 0; padding: 24px; font-family: "Liberation Sans", Arial, sans-serif; font-size: 12px; color: #111; }
@media print { body { padding: 0; } }
.doc { max-width: 800px; margin: 0 auto; }
h1, .doc-title { font-size: 18px; font-weight: bold; text-align: center; margin: 0 0 4px; }
.doc-sub { text-align: center; color: #555; margin: 0 0 12px; }
table { width: 100%; border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 4px 6px; text-align: left; vertical-align: top; }
th { background: #f0f0f0; font-weight: bold; }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.subtotal td, .total td, .opening td { font-weight: bold; background: #fafafa; }
</style>
</head>
<body onload="setTimeout(function () { window.print(); }, 250)">
<div class="doc">
${tableHtml}
</div>
</body>
</html>
`;
}

/**
 * The days a statement covers, as its header and list show them: the first and last day its
 * lines were booked ("01.12.2026 – 31.12.2026", one day once); its opening balance's day (the
 * day before them) only for a statement that tells nothing else.
 */
export function statementDays(s: Pick<BankStatement, "statementDate" | "periodFrom" | "periodTo">): string {
  const from = s.periodFrom ? formatDate(s.periodFrom) : "";
  const to = s.periodTo ? formatDate(s.periodTo) : "";
  if (from && to) return from === to ? from : `${from} – ${to}`;
  return formatDate(s.statementDate) || s.statementDate || "—";
}
