// The production screen's rules without a screen: which products a bill offers, the
// unabsorbed-overhead preview, the number forms, and the two printed notes (consumption
// 14-3-4A and finished-goods handover 14-3-3A) as HTML.

import { add, decToText, parseDec, ZERO } from "../../lib/decimal";
import { formatDateDots, formatNumber, numberFormat } from "../../lib/format";
import type { ConsumedRow, ProductieOrder } from "../../lib/api/productionTypes";
import { escapeHtml } from "../../lib/html";

export type ProductChoice = { id: string; name: string; productType: string; stockAccount: string | null; unit?: string; code?: string | null };
export type Location = { id: string; denumire: string };

/** Finished products: those of type "produs_finit" or kept on 345; every product when none is. */
export function finishedChoices<T extends ProductChoice>(products: T[]): T[] {
  const some = products.filter((p) => p.productType === "produs_finit" || p.stockAccount === "345");
  return some.length > 0 ? some : products;
}

/**
 * Components: every stocked product but the bill's own, raw materials and consumables (or
 * those kept on 301 / 302) first, then merchandise and the other products a maker may put
 * into another (a bought part, a semi-finished product).
 */
export function componentChoices<T extends ProductChoice>(products: T[], ownProductId = ""): T[] {
  const material = (p: T) =>
    p.productType === "materie_prima" || p.productType === "material_consumabil" || p.stockAccount === "301" || p.stockAccount === "302";
  const others = products.filter((p) => p.id !== ownProductId);
  return [...others.filter(material), ...others.filter((p) => !material(p))];
}

/** The first thing missing from a bill, as a message key with its values; null when it can be saved. */
export function bomProblem(input: { name: string; productId: string; components: string[] }): { key: string; values?: Record<string, number> } | null {
  if (input.name.trim() === "") return { key: "productie.bom.needName" };
  if (input.productId === "") return { key: "productie.bom.needProduct" };
  const missing = input.components.findIndex((c) => c === "");
  if (missing >= 0) return { key: "productie.bom.needComponent", values: { line: missing + 1 } };
  return null;
}

function num(text: string | null | undefined): number {
  const n = Number.parseFloat(String(text ?? ""));
  return Number.isFinite(n) ? n : 0;
}

/**
 * The fixed overhead left out of the product's cost, as a guide while typing (the command
 * computes the stored figure exactly): F × (1 − min(1, Q ÷ C)) in cents, 0 unless F, C, Q > 0.
 */
export function unabsorbedPreview(open: boolean, fixed: string, capacity: string, qty: string): number {
  const f = num(fixed);
  const c = num(capacity);
  const q = num(qty);
  if (!open || f <= 0 || c <= 0 || q <= 0) return 0;
  const r = Math.min(1, q / c);
  return Math.round(f * (1 - r) * 100) / 100;
}

/** A quantity in the Romanian form with two to six decimals; a text that is no number stays. */
/** A recipe as the lists name it: its name, and its product's after a dash when the two differ
 * ("Rețetă standard — Masă de brad"; a recipe named as its product is named once). */
export function bomLabel(name: string, productName: string): string {
  const a = name.trim(), b = productName.trim();
  if (!b || a.toLocaleLowerCase("ro-RO") === b.toLocaleLowerCase("ro-RO")) return a || b;
  return a ? `${a} — ${b}` : b;
}

export function formatQty(value: string | number): string {
  const text = String(value).trim();
  if (text === "" || !Number.isFinite(Number(text))) return String(value);
  return numberFormat("ro-RO", { minimumFractionDigits: 2, maximumFractionDigits: 6 }).format(Number(text));
}

/** A money text in two decimals, Romanian form; a text that is no number stays. */
export function formatAmount(value: string): string {
  const text = value.trim();
  if (text === "" || !Number.isFinite(Number(text))) return value;
  return formatNumber(Number(text), 2);
}

/** A sum of the production's books, which are kept in lei: the amount with its currency, as every list shows one. */
export function moneyText(value: string): string {
  return `${formatAmount(value)} RON`;
}

/** An order that is planned (and not yet finalised) shows its planned day. */
export function shownDate(o: Pick<ProductieOrder, "plannedDate" | "status" | "productionDate">): { date: string; planned: boolean } {
  if (o.plannedDate && o.status !== "finalized") return { date: o.plannedDate, planned: true };
  return { date: o.productionDate, planned: false };
}

export const OPEN_STATUSES = ["planned", "in_progress", "draft"];

export { escapeHtml };

export type NoteLabels = {
  heading: string;
  title: string;
  date: string;
  gestiune: string;
  orderRef: string;
  colNo: string;
  colDenumire: string;
  colCod: string;
  colUm: string;
  colQty: string;
  colUnitCost: string;
  colValue: string;
  totalValue: string;
  semnEliberat: string;
  semnPrimitor: string;
  semnatura: string;
};

export type NoteRow = { name: string; code: string; um: string; qty: string; unitValue: string; value: string };

/** Numbers on the printed notes: quantities with three decimals, money with two. */
const printQty = (text: string) => formatNumber(num(text), 3);
const printMoney = (text: string) => formatNumber(num(text), 2);

/** The consumption note's rows: what the order issued, unit value = value ÷ quantity. */
export function consumedNoteRows(consumed: ConsumedRow[], product: (id: string) => { name: string; unit: string; code: string }): { rows: NoteRow[]; total: string } {
  let total = ZERO;
  const rows = consumed.map((c) => {
    total = add(total, parseDec(c.value));
    const q = num(c.qty);
    const p = product(c.productId);
    return { name: p.name, code: p.code, um: p.unit, qty: c.qty, unitValue: q > 0 ? (num(c.value) / q).toFixed(2) : "0.00", value: c.value };
  });
  return { rows, total: decToText(total) };
}

/** The handover note's one row: the finished good at its full cost, as stock and ledger hold it. */
export function handoverNoteRows(o: ProductieOrder, product: { name: string; unit: string; code: string }): { rows: NoteRow[]; total: string } {
  return {
    rows: [{ name: product.name, code: product.code, um: product.unit, qty: o.qtyProduced, unitValue: o.fullUnitCost, value: o.fullCost }],
    total: o.fullCost,
  };
}

/** The order as the user and the books name it: its number, else (an order from before numbering) the end of its id. */
export function orderNumber(o: Pick<ProductieOrder, "id" | "fullNumber">): string {
  return o.fullNumber || o.id.slice(-8).toUpperCase();
}

/** One printed note as a whole HTML document; every name and text put into it is escaped. */
export function noteHtml(labels: NoteLabels, head: { date: string; gestiune: string; orderNumber: string }, rows: NoteRow[], total: string): string {
  const e = escapeHtml;
  const sep = "&nbsp;|&nbsp;";
  const body = rows
    .map(
      (r, i) =>
        `<tr><td class="c">${i + 1}</td><td>${e(r.name)}</td><td>${e(r.code)}</td><td class="c">${e(r.um)}</td>` +
        `<td class="r">${printQty(r.qty)}</td><td class="r">${printMoney(r.unitValue)}</td><td class="r">${printMoney(r.value)}</td></tr>`,
    )
    .join("");
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${e(labels.title)}</title><style>` +
    "body{font-family:Arial,sans-serif;font-size:11px;margin:20px}" +
    "h1{text-align:center;font-size:13px}" +
    "table{width:100%;border-collapse:collapse}" +
    "th,td{border:1px solid #000;padding:3px 5px}" +
    "th{text-align:center;background:#eee}" +
    ".r{text-align:right}.c{text-align:center}" +
    ".sign{display:flex;gap:20px;margin-top:40px}.sign div{flex:1;border-top:1px solid #000;padding-top:4px}" +
    "</style></head><body>" +
    `<h1>${e(labels.heading)}</h1>` +
    `<p>${e(labels.date)}: <b>${e(formatDateDots(head.date) || head.date)}</b>${sep}${e(labels.gestiune)}: <b>${e(head.gestiune)}</b>${sep}` +
    `${e(labels.orderRef)}: <b>${e(head.orderNumber)}</b></p>` +
    `<table><thead><tr><th>${e(labels.colNo)}</th><th>${e(labels.colDenumire)}</th><th>${e(labels.colCod)}</th>` +
    `<th>${e(labels.colUm)}</th><th>${e(labels.colQty)}</th><th>${e(labels.colUnitCost)}</th><th>${e(labels.colValue)}</th></tr></thead>` +
    `<tbody>${body}</tbody>` +
    `<tfoot><tr><td colspan="6" class="r"><b>${e(labels.totalValue)}</b></td><td class="r"><b>${printMoney(total)}</b></td></tr></tfoot></table>` +
    `<div class="sign"><div>${e(labels.semnEliberat)}<br>${e(labels.semnatura)}</div><div>${e(labels.semnPrimitor)}<br>${e(labels.semnatura)}</div></div>` +
    "</body></html>"
  );
}

/** Writes the note into a new window and starts printing; nothing when no window opens. */
export function printNote(html: string): void {
  const w = window.open("", "_blank");
  if (!w) return;
  w.document.open();
  w.document.write(html);
  w.document.close();
  w.focus();
  w.print();
}
