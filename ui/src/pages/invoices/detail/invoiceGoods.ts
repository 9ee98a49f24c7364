// What the invoice page says of the goods an invoice sold out of the stock.

import type { InvoiceStock } from "../../../lib/api/stockTypes";

export type GoodsView =
  | { kind: "hidden" }
  | { kind: "byHand" }
  | { kind: "pending"; lines: { name: string; quantity: string; onHand: string; short: boolean }[]; canDischarge: boolean }
  | { kind: "discharged" | "returned"; date: string; rows: { name: string; qty: string; value: string }[] };

/** A stored decimal text as a number; 0 for anything else. */
function amount(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

/**
 * The card's view: the lines still to discharge with what each location holds (a line the
 * location cannot cover is short), or the movements that took the goods out (or, for a
 * credit note, brought them back). Nothing for an invoice without stocked articles, a draft,
 * or one whose delivery note discharged its goods.
 */
export function goodsView(stock: InvoiceStock | undefined, canWrite: boolean): GoodsView {
  if (!stock) return { kind: "hidden" };
  const names = new Map(stock.lines.map((l) => [l.productId, l.name]));
  if (stock.rows.length > 0) {
    return {
      kind: stock.state === "credit_note" ? "returned" : "discharged",
      date: stock.rows[0].entryDate,
      rows: stock.rows.map((r) => ({ name: names.get(r.productId) ?? r.productId, qty: r.qty, value: r.value })),
    };
  }
  // Issued by hand on the stock card under the invoice's number: said, never offered again.
  if (stock.state === "by_hand") return { kind: "byHand" };
  if (stock.state !== "pending") return { kind: "hidden" };
  // Several lines of one product in one location take from the same stock.
  const taken = new Map<string, number>();
  const lines = stock.lines.map((l) => {
    const key = `${l.productId}|${l.gestiuneId}`;
    const after = (taken.get(key) ?? 0) + amount(l.quantity);
    taken.set(key, after);
    return { name: l.name, quantity: l.quantity, onHand: l.onHand, short: after > amount(l.onHand) };
  });
  return { kind: "pending", lines, canDischarge: canWrite };
}
