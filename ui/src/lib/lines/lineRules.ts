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
  /** The catalogue product picked for the line: a delivery note's product lines leave stock
   *  when it is issued, an invoice's when it is discharged. */
  productId?: string | null;
};

export type VatContext = { country: string; sellerVatPayer: boolean; buyerHasVatId: boolean };

/**
 * A sale to a taxable person of another member state: the seller charges VAT, the buyer is in
 * the Union but not in Romania and has a VAT registration (the partner's VIES check records it).
 */
export function intraEuB2b(ctx: VatContext): boolean {
  return ctx.sellerVatPayer && ctx.buyerHasVatId && EU_OTHER_THAN_RO.has((ctx.country ?? "").trim().toUpperCase());
}

/** Whether a buyer has a VAT registration the invoice can name: a company with a code whose VAT
 *  state (for a foreign partner, the VIES check of its form) is recorded. No buyer yet: yes. */
export function buyerHasVatId(buyer: { cui?: string | null; vatPayer?: boolean; isIndividual?: boolean } | null | undefined): boolean {
  if (!buyer) return true;
  return buyer.vatPayer === true && buyer.isIndividual !== true && (buyer.cui ?? "").trim() !== "";
}

/**
 * The intra-Community category of a line: a service is taxed where the buyer is, by reverse
 * charge (AE, Cod fiscal art. 278(2)); goods leaving Romania are an exempt intra-Community
 * supply (K, reason VATEX-EU-IC, art. 294(2)(a)).
 */
export function intraEuCategory(revenueKind: string | null | undefined): "K" | "AE" {
  return revenueKind === "service" ? "AE" : "K";
}

/**
 * The category proposed for a rate. For a buyer registered for VAT in another member state the
 * intra-Community one, whatever the rate (Romanian VAT on such a supply is the exception, kept
 * only by choosing S); otherwise only a 0 % rate needs the parties to decide it.
 */
export function vatCategoryFor(
  rate: number,
  country: string | null | undefined,
  sellerVatPayer: boolean,
  buyerHasVatId: boolean,
  revenueKind?: string | null,
): VatCategory {
  const code = (country ?? "").trim().toUpperCase();
  if (sellerVatPayer && buyerHasVatId && EU_OTHER_THAN_RO.has(code)) return intraEuCategory(revenueKind);
  if (typeof rate !== "number" || Number.isNaN(rate) || rate !== 0) return "S";
  if (!sellerVatPayer) return "O";
  if (EU_OTHER_THAN_RO.has(code)) return "S";
  if (code !== "" && code !== "RO") return "G";
  return "E";
}

/** The line with the category proposed for it; a category other than S carries no rate. */
function proposed(line: EditorLine, ctx: VatContext): EditorLine {
  const category = vatCategoryFor(line.vatRate, ctx.country, ctx.sellerVatPayer, ctx.buyerHasVatId, line.revenueKind);
  return category === "S" ? { ...line, vatCategory: category } : { ...line, vatCategory: category, vatRate: category === "AE" || category === "K" ? 0 : line.vatRate };
}

/**
 * A product picked on a line: its name, price and rate, and the category the buyer calls for
 * (a buyer registered for VAT in another member state: the intra-Community one, at 0 %).
 */
export function withProductVat(line: EditorLine, ctx: VatContext): EditorLine {
  return intraEuB2b(ctx) ? proposed(line, ctx) : line;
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
  return proposed({ rowId: newRowId(), name: "", quantity: 1, unit: "buc", unitPrice: 0, vatRate: rate, vatCategory: "S" }, ctx);
}

/** A stored decimal text as a number, 0 when unreadable. */
export function storedNumber(text: unknown): number {
  const value = typeof text === "number" ? text : Number.parseFloat(String(text ?? ""));
  return Number.isFinite(value) ? value : 0;
}

// The fields of a stored line that the editor reads back.
export type StoredLine = Pick<
  InvoiceLine,
  "id" | "name" | "description" | "quantity" | "unit" | "unitPrice" | "vatRate" | "vatCategory" | "cpvCode" | "art331Code" | "revenueKind" | "productId"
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
    productId: line.productId ?? null,
  };
}

/**
 * Choosing a rate proposes the category for it. A rate above 0 chosen by hand is a Romanian
 * rate the user means (S, which the draft check warns of on an intra-Community sale); 0 takes
 * the category the parties call for.
 */
export function withRate(line: EditorLine, rate: number, ctx: VatContext): EditorLine {
  if (typeof rate === "number" && rate > 0) return { ...line, vatRate: rate, vatCategory: "S" };
  return { ...line, vatRate: rate, vatCategory: vatCategoryFor(rate, ctx.country, ctx.sellerVatPayer, ctx.buyerHasVatId, line.revenueKind) };
}

/** Choosing a category other than S clears the rate; S keeps it. */
export function withCategory(line: EditorLine, category: string): EditorLine {
  return category === "S" ? { ...line, vatCategory: category } : { ...line, vatCategory: category, vatRate: 0 };
}

/**
 * Every line's category proposed again, after the user changed the buyer: from its rate, or for
 * a buyer registered for VAT in another member state the intra-Community one at 0 %.
 */
export function rederive(lines: EditorLine[], ctx: VatContext): EditorLine[] {
  return lines.map((line) => proposed(line, ctx));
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
    productId: line.productId ?? null,
  };
}

export { compare, parseDec };
