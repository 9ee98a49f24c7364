// The disassembly records as the commands send them and the page's pure rules: tabs, search,
// the component rows of the form, the GL preview by the products' stock accounts.

import { searchKey } from "../../lib/searchText";
import { formatMoney } from "../../lib/format";

export type Dezmembrare = {
  id: string;
  companyId: string;
  gestiuneId: string;
  dismantledProductId: string;
  dismantledQty: string;
  dismantledCarryingCost: string;
  dezmembrareDate: string;
  status: string;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
  /** In the list's rows: the dismantled product's name ("" when it is gone). */
  dismantledProductName?: string;
};
export type DezmembrareLine = {
  id: string;
  dezmembrareId: string;
  position: number;
  productId: string;
  qty: string;
  unitFairValue: string;
  totalFairValue: string;
};
export type DezmembrareWithLines = { dezmembrare: Dezmembrare; lines: DezmembrareLine[] };
export type ProductRow = { id: string; name: string; isService?: boolean; productType?: string; stockAccount?: string | null };

export type Tab = "all" | "draft" | "posted";
export const TABS: readonly Tab[] = ["all", "draft", "posted"];

export function tabCounts(rows: readonly Dezmembrare[]): Record<Tab, number> {
  return { all: rows.length, draft: rows.filter((r) => r.status === "DRAFT").length, posted: rows.filter((r) => r.status === "POSTED").length };
}

export function visibleRows(rows: readonly Dezmembrare[], tab: Tab, search: string, productName: (id: string) => string): Dezmembrare[] {
  const q = searchKey(search.trim());
  return rows.filter(
    (r) =>
      (tab === "all" || r.status === tab.toUpperCase()) &&
      (!q || searchKey(productName(r.dismantledProductId)).includes(q) || r.dezmembrareDate.includes(q)),
  );
}

/** The account a stock account's exits are expensed on, as the ledger pairs them. */
export function stockExpenseAccount(stockAccount: string | null | undefined): string {
  const code = (stockAccount ?? "").trim().slice(0, 3);
  const pairs: Record<string, string> = { "301": "601", "302": "602", "303": "603", "345": "711", "348": "711", "381": "608" };
  return pairs[code] ?? "607";
}

export function stockAccountOf(product: ProductRow | undefined): string {
  const a = product?.stockAccount?.trim();
  return a ? a : "371";
}

export type ComponentRow = { key: string; productId: string; qty: string; value: string };

export function newComponent(): ComponentRow {
  return { key: Math.random().toString(36).slice(2), productId: "", qty: "1", value: "0" };
}

const num = (v: string) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

/** The rows that are sent: a product, a quantity above 0 and a value of 0 or more. */
export function keptComponents(rows: readonly ComponentRow[]): { productId: string; qty: number; unitFairValue: number }[] {
  return rows
    .filter((r) => r.productId && num(r.qty) > 0 && r.value.trim() !== "" && num(r.value) >= 0)
    .map((r) => ({ productId: r.productId, qty: num(r.qty), unitFairValue: num(r.value) }));
}

/** A row's total in bani-exact lei: quantity × value rounded to two decimals. */
export function rowTotal(r: Pick<ComponentRow, "qty" | "value">): number {
  return Math.round(num(r.qty) * num(r.value) * 100 + Number.EPSILON) / 100;
}

export function componentsTotal(rows: readonly ComponentRow[]): number {
  return Math.round(rows.reduce((s, r) => s + Math.round(rowTotal(r) * 100), 0)) / 100;
}

export type PreviewRow = { debit: string; credit: string; desc: string; amount: number | null };

/** The journal the posting will write: the carrying cost on the product's own accounts, each
 *  component on its stock account, the fair total on 7588. */
export function glPreview(
  dismantled: ProductRow | undefined,
  rows: readonly ComponentRow[],
  products: readonly ProductRow[],
  costLabel: string,
  diffLabel: string,
): PreviewRow[] {
  if (!dismantled) return [];
  const account = stockAccountOf(dismantled);
  const out: PreviewRow[] = [{ debit: stockExpenseAccount(account), credit: account, desc: `${dismantled.name} ${costLabel}`, amount: null }];
  for (const r of rows) {
    if (!r.productId || !(num(r.qty) > 0)) continue;
    const p = products.find((x) => x.id === r.productId);
    out.push({ debit: stockAccountOf(p), credit: "", desc: p?.name ?? r.productId, amount: rowTotal(r) });
  }
  const total = componentsTotal(rows.filter((r) => r.productId && num(r.qty) > 0));
  if (total > 0) out.push({ debit: "", credit: "7588", desc: diffLabel, amount: total });
  return out;
}

/** An amount in lei as the dismantling screens write it: "1.234,50 RON". */
export const ron = (v: unknown) => `${formatMoney(v)} RON`;
