// The line of a document (invoice, order, quote, delivery note, template) as its editor holds
// it: the currencies and rates offered, the proposed VAT category, a line read back from the
// backend and the line sent to it.

import { compare, parseDec } from "../decimal";
import type { InvoiceLine, InvoiceLineInput } from "../api/types";
import { CURRENCY_CODES } from "../codeLists";

const COMMON_CURRENCIES = ["RON", "EUR", "USD", "GBP", "CHF"] as const;

export const VAT_CATEGORIES = ["S", "AE", "E", "Z", "O", "K", "G"] as const;
export type VatCategory = (typeof VAT_CATEGORIES)[number];

/** Rates the backend accepts at all; which of them still apply at a date is its own rule. */
export const ALLOWED_RATES = [0, 5, 9, 11, 19, 21] as const;
/** Rates offered when the VAT-rate list cannot be read or is empty. */
export const BUILT_IN_RATES = [0, 9, 11, 21] as const;

/** The usual currencies first, then the rest of ISO 4217: the codes the backend accepts. */
export const CURRENCIES: readonly string[] = [
  ...COMMON_CURRENCIES,
  ...CURRENCY_CODES.filter((code) => !(COMMON_CURRENCIES as readonly string[]).includes(code)),
];

const EU_OTHER_THAN_RO = new Set(
  "AT BE BG HR CY CZ DK EE FI FR DE GR HU IE IT LV LT LU MT NL PL PT SK SI ES SE".split(" "),
);

export type EditorLine = {
  rowId: string;
  name: string;
  description?: string | null;
  quantity: number;
  unit: string;
  unitPrice: number;
  vatRate: number;
  vatCategory: string;
  cpvCode?: string | null;
  art331Code?: string | null;
  revenueKind?: string | null;
  /** The catalogue product picked for the line; only stock documents send it (a delivery
   *  note's product lines leave stock when it is issued). */
  productId?: string | null;
};

export type VatContext = { country: string; sellerVatPayer: boolean; buyerHasVatId: boolean };

/** The category proposed for a rate: only a 0 % rate needs the parties to decide it. */
export function vatCategoryFor(rate: number, country: string | null | undefined, sellerVatPayer: boolean, buyerHasVatId: boolean): VatCategory {
  if (typeof rate !== "number" || Number.isNaN(rate) || rate !== 0) return "S";
  if (!sellerVatPayer) return "O";
  const code = (country ?? "").trim().toUpperCase();
  if (EU_OTHER_THAN_RO.has(code)) return buyerHasVatId ? "K" : "S";
  if (code !== "" && code !== "RO") return "G";
  return "E";
}

/**
 * The revenue kind a picked product's line is sold under: its type's income
 * account from the company's mapping (701 finished products, 704 services,
 * 707 goods), or by the type alone while the mapping is not read.
 */
export function revenueKindForProduct(
  product: { productType?: string | null; isService?: boolean | null },
  mappings?: readonly { productType: string; incomeAccount: string | null }[] | null,
): string | null {
  const type = product.productType ?? "";
  const mapped = mappings?.find((m) => m.productType === type);
  const income = mapped ? (mapped.incomeAccount ?? "").trim() : null;
  if (income !== null && income !== "") {
    if (income.startsWith("701")) return "product";
    if (income.startsWith("704")) return "service";
    if (income.startsWith("709")) return "reduction";
    if (income.startsWith("707")) return "goods";
  }
  if (product.isService === true || type === "serviciu") return "service";
  if (income === null && type === "produs_finit") return "product";
  return null;
}

export function newRowId(): string {
  return globalThis.crypto?.randomUUID?.() ?? `row-${Math.random().toString(36).slice(2)}-${Date.now()}`;
}

export function newLine(ctx: VatContext): EditorLine {
  const rate = ctx.sellerVatPayer ? 21 : 0;
  return {
    rowId: newRowId(),
    name: "",
    quantity: 1,
    unit: "buc",
    unitPrice: 0,
    vatRate: rate,
    vatCategory: vatCategoryFor(rate, ctx.country, ctx.sellerVatPayer, ctx.buyerHasVatId),
  };
}

/** A stored decimal text as a number, 0 when unreadable. */
export function storedNumber(text: unknown): number {
  const value = typeof text === "number" ? text : Number.parseFloat(String(text ?? ""));
  return Number.isFinite(value) ? value : 0;
}

// The fields of a stored line that the editor reads back.
export type StoredLine = Pick<
  InvoiceLine,
  "id" | "name" | "description" | "quantity" | "unit" | "unitPrice" | "vatRate" | "vatCategory" | "cpvCode" | "art331Code" | "revenueKind"
>;

/**
 * A stored line as the form holds it. The category is taken as stored: a reverse-charge
 * line at 0 % stays "AE" when the edit page opens, it is never proposed again.
 */
export function lineFromStored(line: StoredLine): EditorLine {
  return {
    rowId: line.id,
    name: line.name,
    description: line.description ?? null,
    quantity: storedNumber(line.quantity),
    unit: line.unit,
    unitPrice: storedNumber(line.unitPrice),
    vatRate: storedNumber(line.vatRate),
    vatCategory: line.vatCategory,
    cpvCode: line.cpvCode ?? null,
    art331Code: line.art331Code ?? null,
    revenueKind: line.revenueKind ?? null,
  };
}

/** Choosing a rate proposes the category for it. */
export function withRate(line: EditorLine, rate: number, ctx: VatContext): EditorLine {
  return { ...line, vatRate: rate, vatCategory: vatCategoryFor(rate, ctx.country, ctx.sellerVatPayer, ctx.buyerHasVatId) };
}

/** Choosing a category other than S clears the rate; S keeps it. */
export function withCategory(line: EditorLine, category: string): EditorLine {
  return category === "S" ? { ...line, vatCategory: category } : { ...line, vatCategory: category, vatRate: 0 };
}

/** Every line's category proposed again from its rate, after the user changed the buyer. */
export function rederive(lines: EditorLine[], ctx: VatContext): EditorLine[] {
  return lines.map((line) => ({ ...line, vatCategory: vatCategoryFor(line.vatRate, ctx.country, ctx.sellerVatPayer, ctx.buyerHasVatId) }));
}

/** The rate list of a line: the offered rates, with the line's own rate added when missing. */
export function rateOptions(offered: readonly number[], lineRate: number): number[] {
  const list = offered.length > 0 ? [...offered] : [...BUILT_IN_RATES];
  if (list.includes(lineRate)) return list;
  return [...list, lineRate].sort((a, b) => a - b);
}

/** The line as the draft commands take it: the row id stays in the page. */
export function lineInput(line: EditorLine): InvoiceLineInput {
  return {
    name: line.name,
    description: line.description ?? null,
    quantity: line.quantity,
    unit: line.unit,
    unitPrice: line.unitPrice,
    vatRate: line.vatRate,
    vatCategory: line.vatCategory,
    cpvCode: line.cpvCode ?? null,
    art331Code: line.art331Code ?? null,
    revenueKind: line.revenueKind ?? null,
  };
}

export { compare, parseDec };
