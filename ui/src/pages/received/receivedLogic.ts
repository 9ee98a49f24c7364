// The inbox of received invoices works on the rows it loaded: document numbers, the
// status tabs, the search text and the footer sums are worked out here.

import type { ReceivedInvoice } from "../../lib/api/types";
import { parseAmount } from "../../lib/format";
import { searchKey } from "../../lib/searchText";
import { filled, listNumber } from "../../lib/receivedNumber";

export const RECEIVED_STATUSES = ["NEW", "REVIEWED", "APPROVED", "REJECTED", "ARCHIVED"] as const;
export type ReceivedStatus = (typeof RECEIVED_STATUSES)[number];
export const RECEIVED_TABS = ["all", ...RECEIVED_STATUSES] as const;
export type ReceivedTab = (typeof RECEIVED_TABS)[number];

/** A status outside the five is shown as new. */
export function knownReceived(status: string): ReceivedStatus {
  return (RECEIVED_STATUSES as readonly string[]).includes(status) ? (status as ReceivedStatus) : "NEW";
}

export const RECEIVED_LOOK: Record<ReceivedStatus, { kind: "paid" | "late" | "wait" | "sent"; icon: string }> = {
  NEW: { kind: "sent", icon: "dot" },
  REVIEWED: { kind: "wait", icon: "clock" },
  APPROVED: { kind: "paid", icon: "checkC" },
  REJECTED: { kind: "late", icon: "xMark" },
  ARCHIVED: { kind: "sent", icon: "archive" },
};

/** The detail page's document number: the supplier's own, else series-number, else the download id. */
export function detailNumber(inv: Pick<ReceivedInvoice, "documentNumber" | "series" | "number" | "anafDownloadId">): string {
  if (filled(inv.documentNumber)) return inv.documentNumber;
  return filled(inv.series) && filled(inv.number) ? `${inv.series}-${inv.number}` : inv.anafDownloadId;
}

export function incomplete(inv: Pick<ReceivedInvoice, "netAmount" | "vatAmount">): boolean {
  return inv.netAmount === null || inv.vatAmount === null;
}

export function filterReceived(items: ReceivedInvoice[], tab: ReceivedTab, search: string): ReceivedInvoice[] {
  const needle = searchKey(search.trim());
  return items.filter((inv) => {
    if (tab !== "all" && inv.status !== tab) return false;
    if (needle === "") return true;
    return [listNumber(inv), inv.issuerName, inv.issuerCui].some((s) => searchKey(s).includes(needle));
  });
}

export function receivedTabCounts(items: ReceivedInvoice[], total: number): Record<ReceivedTab, number> {
  const counts = Object.fromEntries(RECEIVED_TABS.map((t) => [t, 0])) as Record<ReceivedTab, number>;
  counts.all = total;
  for (const inv of items) if (inv.status !== "all" && inv.status in counts) counts[inv.status as ReceivedTab] += 1;
  return counts;
}

export type ReceivedFooter = { net: number; vat: number; total: number; otherCurrency: number };

export function receivedFooter(items: ReceivedInvoice[]): ReceivedFooter {
  const out: ReceivedFooter = { net: 0, vat: 0, total: 0, otherCurrency: 0 };
  for (const inv of items) {
    if (inv.currency !== "RON") {
      out.otherCurrency += 1;
      continue;
    }
    out.net += parseAmount(inv.netAmount);
    out.vat += parseAmount(inv.vatAmount);
    out.total += parseAmount(inv.totalAmount);
  }
  return out;
}

export function toApprove(items: ReceivedInvoice[]): number {
  return items.filter((i) => i.status === "NEW" || i.status === "REVIEWED").length;
}

export type Move = { label: "approve" | "reject" | "archive" | "reanalyse" | "breakdown"; status?: ReceivedStatus };

/** The row actions of the list for a status (besides "view"). */
export function rowMoves(status: string, breakdownMissing: boolean): Move[] {
  if (status === "NEW" || status === "REVIEWED") {
    const moves: Move[] = [
      { label: "approve", status: "APPROVED" },
      { label: "reject", status: "REJECTED" },
    ];
    if (breakdownMissing) moves.push({ label: "breakdown" });
    return moves;
  }
  if (status === "APPROVED") return [{ label: "archive", status: "ARCHIVED" }];
  if (status === "REJECTED") return [{ label: "reanalyse", status: "REVIEWED" }];
  return [];
}

/** The head's check box: clears a full selection of the filtered rows, else selects exactly them. */
export function toggleAll(selection: string[], filtered: ReceivedInvoice[]): string[] {
  return selection.length === filtered.length ? [] : filtered.map((i) => i.id);
}

/** A currency other than lei (blank counts as lei, any letter case). */
export function isForeignCurrency(currency: string): boolean {
  const c = currency.trim().toUpperCase();
  return c !== "" && c !== "RON";
}

/** An exchange rate as typed: a number above 0 (a comma stands for the decimal point), else null. */
export function rateFromText(text: string): number | null {
  const t = text.trim().replace(",", ".");
  if (!/^\d+(\.\d+)?$/.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) && n > 0 ? n : null;
}

function startsWith(code: string, prefixes: readonly string[]): boolean {
  return prefixes.some((p) => code.startsWith(p));
}

/**
 * Whether a purchase may be booked on the account, as the backend decides it: fixed assets (20x,
 * 21x, 23x; never their amortisation 28x or adjustments 29x), stocks bought (30x, 32x, 35x–38x; not
 * the production in progress 33x, the products 34x, the adjustments 39x), advances to suppliers
 * (409x), deductible VAT (4426), expenses paid in advance (471), and the expenses a supplier bills:
 * class 6 but 609, 64x, 654, 655, 663, 664, 665, 667, 668, 6583, 68x and 69x.
 */
export function purchaseMayDebit(code: string): boolean {
  if (!/^[0-9]{3,8}$/.test(code)) return false;
  switch (code[0]) {
    case "2":
      return startsWith(code, ["20", "21", "23"]);
    case "3":
      return startsWith(code, ["30", "32", "35", "36", "37", "38"]);
    case "4":
      return startsWith(code, ["409", "4426", "471"]);
    case "6":
      return !startsWith(code, ["609", "64", "654", "655", "663", "664", "665", "667", "668", "6583", "68", "69"]);
    default:
      return false;
  }
}

// The member states other than Romania, by the prefix of their VAT codes (Greece's is EL, and
// Northern Ireland's XI for goods).
const EU_VAT_PREFIXES = new Set(["AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "EL", "ES", "FI", "FR", "HR", "HU", "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "SE", "SI", "SK", "XI"]);

/** Whether the supplier is in another member state, so the invoice is an intra-community purchase (its code's prefix). */
export function isIntraEuPurchase(inv: Pick<ReceivedInvoice, "issuerCui">): boolean {
  const prefix = inv.issuerCui.trim().slice(0, 2).toUpperCase();
  return EU_VAT_PREFIXES.has(prefix);
}
