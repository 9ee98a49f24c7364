// The pure rules of the orders and quotes pages: tabs and search over the loaded list, the
// texts of a row, the menu a status offers, and the conversion of lines between the stored
// form and the line editor's.

import type { DocumentLineInput, Order, OrderLine, Quote, QuoteLine } from "../../lib/api/orderTypes";
import { newRowId, type EditorLine } from "../../lib/lines/lineRules";
import { searchKey } from "../../lib/searchText";

export type DocKind = "orders" | "quotes";
export type DocRow = Order | Quote;
export type Tab = "all" | "active" | "invoiced";
export const TABS: readonly Tab[] = ["all", "active", "invoiced"];

export type Tone = "sent" | "wait" | "paid" | "late";
const TONES: Record<string, Tone> = { draft: "sent", sent: "wait", accepted: "paid", invoiced: "paid", cancelled: "late", expired: "wait" };

/** The badge style of a status; one outside the table looks like a draft. */
export function statusTone(status: string): Tone {
  return TONES[status] ?? "sent";
}

/** The statuses that are done with: neither active nor waiting for anything. */
function closed(kind: DocKind, status: string): boolean {
  return status === "invoiced" || status === "cancelled" || (kind === "quotes" && status === "expired");
}

export function inTab(kind: DocKind, tab: Tab, row: DocRow): boolean {
  if (tab === "active") return !closed(kind, row.status);
  if (tab === "invoiced") return row.status === "invoiced";
  return true;
}

/** The count of each tab over the whole list, whatever the search says. */
export function tabCounts(kind: DocKind, rows: readonly DocRow[]): Record<Tab, number> {
  const counts: Record<Tab, number> = { all: 0, active: 0, invoiced: 0 };
  for (const row of rows) for (const tab of TABS) if (inTab(kind, tab, row)) counts[tab]++;
  return counts;
}

/** The rows of a tab whose full number or notes hold the search text, in any letter case. */
export function visibleRows<T extends DocRow>(kind: DocKind, rows: readonly T[], tab: Tab, search: string): T[] {
  const needle = search.trim() === "" ? null : searchKey(search);
  return rows.filter((row) => {
    if (!inTab(kind, tab, row)) return false;
    if (needle === null) return true;
    return searchKey(row.fullNumber).includes(needle) || searchKey(row.notes).includes(needle);
  });
}

const pad4 = (n: number) => String(n).padStart(4, "0");

/** The number shown for a row: its full number, or one made of the series and the number. */
export function displayNumber(kind: DocKind, row: DocRow): string {
  if (row.fullNumber !== null) return row.fullNumber;
  return kind === "quotes" ? `${row.series ?? "OFR"}-${pad4(row.number)}` : `CMD-${pad4(row.number)}`;
}

export { shortDate, totalText } from "../../lib/format";

export type MenuAction = "edit" | "markSent" | "markAccepted" | "convert" | "markExpired" | "cancel" | "delete";

/** The menu items a document's status offers, in menu order. */
export function menuActions(kind: DocKind, status: string): MenuAction[] {
  const out: MenuAction[] = [];
  if (status === "draft") out.push("edit", "markSent");
  if (status === "draft" || status === "sent") out.push("markAccepted");
  if (status === "accepted") out.push("convert");
  if (kind === "quotes" && status === "sent") out.push("markExpired");
  if (status === "draft" || status === "sent" || status === "accepted") out.push("cancel");
  if (status === "draft" || status === "cancelled" || (kind === "quotes" && status === "expired")) out.push("delete");
  return out;
}

export const NEW_STATUS: Partial<Record<MenuAction, string>> = {
  markSent: "sent",
  markAccepted: "accepted",
  markExpired: "expired",
  cancel: "cancelled",
};

/** The first line of a new document. */
export function firstLine(): EditorLine {
  return { rowId: newRowId(), name: "", quantity: 1, unit: "buc", unitPrice: 0, vatRate: 21, vatCategory: "S", revenueKind: "goods" };
}

function numberOr(text: string, fallback: number): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : fallback;
}

/** A stored line as the editor holds it; its stored category and rate are kept as they are. */
export function editorLine(stored: OrderLine | QuoteLine): EditorLine {
  return {
    rowId: newRowId(),
    name: stored.name,
    ...(stored.description !== null ? { description: stored.description } : {}),
    quantity: numberOr(stored.quantity, 1),
    unit: stored.unit ?? "buc",
    unitPrice: numberOr(stored.unitPrice, 0),
    vatRate: numberOr(stored.vatRate, 21),
    vatCategory: stored.vatCategory ?? "S",
    revenueKind: stored.revenueKind ?? "goods",
  };
}

/** An editor line as the commands take it: empty texts left out, no line codes. */
export function lineToSend(line: EditorLine): DocumentLineInput {
  return {
    name: line.name,
    ...(line.description ? { description: line.description } : {}),
    quantity: line.quantity,
    ...(line.unit ? { unit: line.unit } : {}),
    unitPrice: line.unitPrice,
    vatRate: line.vatRate,
    vatCategory: line.vatCategory,
    ...(line.revenueKind ? { revenueKind: line.revenueKind } : {}),
  };
}

export { localToday as todayLocal } from "../../lib/format";

export const orEmpty = (text: string): string | null => (text === "" ? null : text);
