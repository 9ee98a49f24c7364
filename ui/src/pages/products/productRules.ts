// The rules of the products screen that need no React: the record as the backend sends
// it, filtering and paging on the client, the selected row, the negative-stock banner,
// the form's type/service coupling and the input a saved form sends.

import type { Product, ProductInput } from "../../lib/api/types";
import { numberFormat, parseAmount } from "../../lib/format";
import { fold } from "../../lib/xmlText";

export const PRODUCT_TYPES = ["marfa", "produs_finit", "materie_prima", "material_consumabil", "serviciu"] as const;
export const VAT_RATES = ["0", "9", "11", "21"] as const;
export const VAT_CATEGORIES = ["S", "AE", "E", "Z", "O", "K", "G"] as const;
export const ART331_CODES = [
  "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "36",
  "1001", "1002", "1003", "1004", "1005", "1201", "1205", "120600", "121291", "10086000", "120400",
] as const;
export const PAGE_SIZE = 50;

/** A badge's two letters: the first letters of the first two words, else the first two characters. */
export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter((w) => w !== "");
  if (words.length === 0) return "—";
  const letters = words.length >= 2 ? [...words[0]].slice(0, 1).concat([...words[1]].slice(0, 1)) : [...words[0]].slice(0, 2);
  return letters.join("").toUpperCase();
}

export type Tab = "all" | "active";

/** The rows that the tab and the search text let through, in the list's order. */
export function filterProducts(products: readonly Product[], tab: Tab, search: string): Product[] {
  // "surub" finds "Șurub": letter case and diacritics do not count.
  const needle = fold(search.trim());
  return products.filter((p) => {
    if (tab === "active" && !p.active) return false;
    if (needle === "") return true;
    return fold(p.name).includes(needle) || fold(p.code ?? "").includes(needle);
  });
}

export type PageView = { page: number; pages: number; first: number; last: number; buttons: number[] };

/** The chosen page limited to the last one, the rows it names (1-based) and at most five page buttons. */
export function pageView(total: number, chosen: number): PageView {
  const pages = Math.max(1, Math.ceil(total / PAGE_SIZE));
  const page = Math.min(Math.max(1, chosen), pages);
  const start = Math.max(1, Math.min(page - 2, pages - 4));
  const end = Math.min(pages, start + 4);
  const buttons: number[] = [];
  for (let i = start; i <= end; i++) buttons.push(i);
  const first = total === 0 ? 0 : (page - 1) * PAGE_SIZE + 1;
  const last = Math.min(total, page * PAGE_SIZE);
  return { page, pages, first, last, buttons };
}

export function hasStock(p: Product): boolean {
  return p.stockQty !== null && p.stockQty !== undefined;
}

/** The product whose stock card shows: the one clicked last while the filter shows it, else one of the page. */
export function selectedProduct(filtered: readonly Product[], pageRows: readonly Product[], clickedId: string | null): Product | null {
  if (clickedId !== null) {
    const clicked = filtered.find((p) => p.id === clickedId);
    if (clicked) return clicked;
  }
  return pageRows.find(hasStock) ?? pageRows[0] ?? null;
}

/** Up to three decimals in the Romanian format; unreadable text counts as 0. */
export function formatQty(value: unknown): string {
  return numberFormat("ro-RO", { maximumFractionDigits: 3 }).format(parseAmount(value));
}

// A total of the card with its sign ("+3.000", "-600"); a total of nothing
// has none ("0", never "-0").
export function signedQty(sign: "+" | "-", value: unknown): string {
  const text = formatQty(value);
  return parseAmount(value) === 0 ? text : sign + text;
}

export function isNegativeStock(p: Product): boolean {
  return hasStock(p) && parseAmount(p.stockQty) < 0;
}

/**
 * The products below zero: the first three named, and how many more there are. `count` is how
 * many there are in all when `products` holds only the first of them (the server's page).
 */
export function negativeStock(products: readonly Product[], count?: number): { items: string; more: number } | null {
  const negative = products.filter(isNegativeStock);
  const all = count ?? negative.length;
  if (negative.length === 0 || all === 0) return null;
  const items = negative
    .slice(0, 3)
    .map((p) => `${p.name} (${formatQty(p.stockQty)} ${p.unit})`)
    .join(", ");
  return { items, more: Math.max(0, all - 3) };
}

/** "FIFO" or "LIFO" when the product has that method, "CMP" for anything else. */
export function methodOf(p: Pick<Product, "valuationMethod">): "CMP" | "FIFO" | "LIFO" {
  return p.valuationMethod === "FIFO" || p.valuationMethod === "LIFO" ? p.valuationMethod : "CMP";
}

export function stockAccountOf(p: Pick<Product, "stockAccount">): string {
  return p.stockAccount !== null && p.stockAccount !== "" ? p.stockAccount : "371";
}

/**
 * The list's method and stock-account cells. A product kept in stock has both from its
 * creation (the method is CMP until one is chosen, the account its type's), movements or
 * not; a service has neither, and an account never stored shows as "—".
 */
export function stockCells(p: Pick<Product, "isService" | "productType" | "valuationMethod" | "stockAccount">): { method: string; account: string } {
  if (p.isService || p.productType === "serviciu") return { method: "—", account: "—" };
  const account = (p.stockAccount ?? "").trim();
  return { method: methodOf(p), account: account === "" ? "—" : account };
}

// ---- the form ---------------------------------------------------------------------

export type FormValues = {
  name: string;
  code: string;
  unit: string;
  unitPrice: string;
  vatRate: string;
  vatCategory: string;
  productType: string;
  productGroupId: string;
  isService: boolean;
  stockQty: string;
  stockUnitCost: string;
  /** The opening stock's day; "" takes the first day of the company's books. */
  stockDate?: string;
  art331Code: string;
  active: boolean;
};

export function initialValues(p: Product | null): FormValues {
  if (p === null)
    return {
      name: "",
      code: "",
      unit: "buc",
      unitPrice: "0.00",
      vatRate: "21",
      vatCategory: "S",
      productType: "marfa",
      productGroupId: "",
      isService: false,
      stockQty: "",
      stockUnitCost: "",
      art331Code: "",
      active: true,
    };
  return {
    name: p.name,
    code: p.code ?? "",
    unit: p.unit,
    unitPrice: p.unitPrice,
    vatRate: p.vatRate,
    vatCategory: p.vatCategory,
    productType: p.productType,
    productGroupId: p.productGroupId ?? "",
    isService: p.isService,
    stockQty: p.stockQty ?? "",
    stockUnitCost: "",
    art331Code: p.art331Code ?? "",
    active: p.active,
  };
}

/** Choosing serviciu ticks the service box, choosing marfa clears it; other types leave it. */
export function withType(v: FormValues, productType: string): FormValues {
  const isService = productType === "serviciu" ? true : productType === "marfa" ? false : v.isService;
  return { ...v, productType, isService };
}

/** Ticking the box makes the type serviciu; clearing it turns serviciu into marfa. */
export function withService(v: FormValues, on: boolean): FormValues {
  if (on) return { ...v, isService: true, productType: "serviciu" };
  return { ...v, isService: false, productType: v.productType === "serviciu" ? "marfa" : v.productType };
}

export function serviceTicked(v: FormValues): boolean {
  return v.productType === "serviciu" || v.isService;
}

/**
 * The input of create_product / update_product: empty optional fields are left out, so an update keeps them.
 * The stock quantity goes only with a new product, as its opening stock at its unit cost: afterwards the
 * stock documents move it.
 */
export function buildInput(v: FormValues, editing = false): ProductInput {
  const service = serviceTicked(v);
  const input: ProductInput = {
    name: v.name.trim(),
    unit: v.unit === "" ? "buc" : v.unit,
    unitPrice: v.unitPrice === "" ? "0.00" : v.unitPrice,
    vatRate: v.vatRate === "" ? "21" : v.vatRate,
    vatCategory: v.vatCategory === "" ? "S" : v.vatCategory,
    isService: service,
    productType: v.productType,
    active: v.active,
  };
  const code = v.code.trim();
  if (code !== "") input.code = code;
  const qty = v.stockQty.trim();
  if (qty !== "" && !service && !editing) {
    input.stockQty = qty;
    const cost = v.stockUnitCost.trim();
    if (cost !== "") input.stockUnitCost = cost;
    const day = (v.stockDate ?? "").trim();
    if (day !== "") input.stockDate = day;
  }
  const art331 = v.art331Code.trim();
  if (art331 !== "") input.art331Code = art331;
  if (v.productGroupId !== "") input.productGroupId = v.productGroupId;
  return input;
}

/** The VAT rates the select offers: the four in force, and a stored rate outside them so it is sent back unchanged. */
export function vatOptions(current: string): string[] {
  const list: string[] = [...VAT_RATES];
  if (current !== "" && !list.includes(current)) list.push(current);
  return list;
}

/** The stock card's rows read so far, page after page, each row once (a page read again after a movement may repeat some). */
export function cardRows<R extends { id: string }>(pages: readonly { rows: readonly R[] }[]): R[] {
  const seen = new Set<string>();
  const out: R[] = [];
  for (const page of pages)
    for (const row of page.rows) {
      if (seen.has(row.id)) continue;
      seen.add(row.id);
      out.push(row);
    }
  return out;
}

/** The rows left under the last one drawn before the card reads its next page. */
export const CARD_READ_AHEAD = 60;

/** Whether the card should read its next page: the rows drawn come within `CARD_READ_AHEAD` of the end of those read. */
export function cardNeedsMore(lastDrawn: number, read: number, more: boolean, reading: boolean): boolean {
  return more && !reading && read - lastDrawn < CARD_READ_AHEAD;
}
