// The rules of the invoice form's lines: the proposed VAT category, the line and document
// figures (worked out exactly as the backend stores them), the warnings above the table
// and the checks made before a save.

import { add, compare, decFromNumber, decToText, mul, parseDec, percentOf, round, ZERO, type Dec } from "../../lib/decimal";
import type { InvoiceLine, InvoiceLineInput } from "../../lib/api/types";
import { localToday } from "../../lib/format";
import { plainToNumber } from "../../lib/numberText";
import { charCount, CURRENCY_CODES, LIMITS } from "../../lib/codeLists";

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
export const PAYMENT_MEANS = ["30", "10", "48", "42", "58"] as const;
export const PAYMENT_METHODS = ["ot", "cash", "card", "comp"] as const;

/**
 * The UBL payment means of a payment method, so the XML tells the buyer how to pay as the
 * form does; a compensation has no code of its own and keeps the one chosen.
 */
export const METHOD_MEANS: Record<string, string | undefined> = { ot: "30", cash: "10", card: "48" };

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

export type Figures = { net: Dec; vat: Dec; total: Dec };

export type VatGroup = { rate: number; category: string; base: Dec; vat: Dec };
export type DocumentFigures = { subtotal: Dec; vat: Dec; total: Dec; groups: VatGroup[]; lines: Figures[] };

/** The rate a line is taxed at: its own for category S, none for every other category. */
function effectiveRate(line: Pick<EditorLine, "vatRate" | "vatCategory">): Dec {
  return line.vatCategory === "S" ? decFromNumber(line.vatRate) : ZERO;
}

const CENT: Dec = { m: 1n, s: 2 };

function negate(value: Dec): Dec {
  return value.m === 0n ? ZERO : { m: -value.m, s: value.s };
}

/** A decimal cut down to cents, toward minus infinity, so that the rest is never negative. */
function floorToCents(value: Dec): Dec {
  if (value.s <= 2) return value;
  const divisor = 10n ** BigInt(value.s - 2);
  const cut: Dec = value.m / divisor === 0n ? ZERO : { m: value.m / divisor, s: 2 };
  return compare(cut, value) > 0 ? add(cut, negate(CENT)) : cut;
}

/**
 * The document totals as the backend stores them. Lines are grouped by category and taxed
 * rate; a group's VAT is its lines' exact VAT summed and rounded once to cents, then spread
 * back over its lines: each line takes its exact share cut down to cents, and the cents
 * still missing go one by one to the lines with the largest cut-off rest, the earlier line
 * first on a tie. A group whose base is negative is spread on magnitudes, so a credit
 * note's shares are the negated shares of the invoice. The document VAT is the sum of the
 * lines' shares; the breakdown lists the groups highest rate first.
 */
export function documentFigures(lines: EditorLine[]): DocumentFigures {
  const nets = lines.map((line) => round(mul(decFromNumber(line.quantity), decFromNumber(line.unitPrice))));
  const rates = lines.map(effectiveRate);
  const members = new Map<string, number[]>();
  lines.forEach((line, index) => {
    const key = `${line.vatCategory}|${decToText(rates[index])}`;
    members.set(key, [...(members.get(key) ?? []), index]);
  });
  const vats: Dec[] = lines.map(() => ZERO);
  const groups: VatGroup[] = [];
  for (const indexes of members.values()) {
    let base = ZERO;
    for (const i of indexes) base = add(base, nets[i]);
    const negative = base.m < 0n;
    let exactSum = ZERO;
    let floorSum = ZERO;
    const shares = indexes.map((i) => {
      let exact = percentOf(mul(nets[i], rates[i]));
      if (negative) exact = negate(exact);
      exactSum = add(exactSum, exact);
      const floor = floorToCents(exact);
      floorSum = add(floorSum, floor);
      return { floor, rest: add(exact, negate(floor)) };
    });
    let missing = add(round(exactSum), negate(floorSum));
    const order = shares.map((_, k) => k);
    // Array.prototype.sort is stable: equal rests keep the earlier line first.
    order.sort((a, b) => compare(shares[b].rest, shares[a].rest));
    const taken = shares.map((share) => share.floor);
    for (const k of order) {
      if (compare(missing, ZERO) <= 0) break;
      taken[k] = add(taken[k], CENT);
      missing = add(missing, negate(CENT));
    }
    let groupVat = ZERO;
    indexes.forEach((i, k) => {
      vats[i] = negative ? negate(taken[k]) : taken[k];
      groupVat = add(groupVat, vats[i]);
    });
    const first = lines[indexes[0]];
    groups.push({ rate: decToNumberSafe(round(rates[indexes[0]])), category: first.vatCategory, base, vat: groupVat });
  }
  let subtotal = ZERO;
  let vat = ZERO;
  const figures = lines.map((_, i) => {
    subtotal = add(subtotal, nets[i]);
    vat = add(vat, vats[i]);
    return { net: nets[i], vat: vats[i], total: add(nets[i], vats[i]) };
  });
  const sorted = groups.sort((a, b) => b.rate - a.rate || (a.category < b.category ? -1 : a.category > b.category ? 1 : 0));
  return { subtotal: round(subtotal), vat: round(vat), total: round(add(subtotal, vat)), groups: sorted, lines: figures };
}

function decToNumberSafe(value: Dec): number {
  return Number(decToText(value));
}

/**
 * An amount in lei at the exchange rate (plain decimal text as the rate field gives it; null
 * while the field refuses what was typed), or null when the rate is not a positive number.
 */
export function ronEquivalent(total: Dec, rateText: string | null): Dec | null {
  if (exchangeRateProblem("", rateText)) return null;
  return round(mul(total, parseDec(rateText ?? "")));
}

export type Warning = "abrogatedRate" | "expiredNine" | "notVatPayer";

export function lineWarnings(lines: EditorLine[], issueDate: string, sellerVatPayer: boolean): Warning[] {
  const out: Warning[] = [];
  if (lines.some((l) => l.vatRate === 19 || l.vatRate === 5)) out.push("abrogatedRate");
  if (issueDate > "2026-07-31" && lines.some((l) => l.vatRate === 9)) out.push("expiredNine");
  if (!sellerVatPayer && lines.some((l) => l.vatCategory === "S" || l.vatCategory === "Z" || l.vatRate > 0)) out.push("notVatPayer");
  return out;
}

function allowedRate(rate: number): boolean {
  return (ALLOWED_RATES as readonly number[]).includes(rate);
}

export type Problem = { key: string; n?: number; rate?: number };

/** A name longer than the written e-invoice carries (in characters). */
export function itemNameTooLong(name: string): boolean {
  return charCount(name) > LIMITS.itemName;
}

/** The new page's line checks: every failure of every line, in order. */
export function newPageLineProblems(lines: EditorLine[]): Problem[] {
  const out: Problem[] = [];
  lines.forEach((line, index) => {
    const n = index + 1;
    if (line.name.trim() === "") out.push({ key: "nameRequired", n });
    else if (itemNameTooLong(line.name)) out.push({ key: "nameTooLong", n });
    if (!Number.isFinite(line.quantity)) out.push({ key: "quantityUnreadable", n });
    else if (!(line.quantity > 0)) out.push({ key: "quantityPositive", n });
    if (!Number.isFinite(line.unitPrice)) out.push({ key: "priceUnreadable", n });
    else if (line.unitPrice < 0) out.push({ key: "priceNegative", n });
    if (!allowedRate(line.vatRate)) out.push({ key: "rateInvalid", n, rate: line.vatRate });
  });
  return out;
}

/** The edit page's line checks: the first failure only. */
export function editPageLineProblem(lines: EditorLine[]): Problem | null {
  for (const [index, line] of lines.entries()) {
    const n = index + 1;
    if (line.name.trim() === "") return { key: "nameRequiredLong", n };
    if (itemNameTooLong(line.name)) return { key: "nameTooLong", n };
    if (!Number.isFinite(line.quantity)) return { key: "quantityUnreadable", n };
    if (!(line.quantity > 0)) return { key: "quantityPositiveLong", n };
    if (!Number.isFinite(line.unitPrice)) return { key: "priceUnreadable", n };
    if (line.unitPrice < 0) return { key: "priceNegativeLong", n };
    if (!allowedRate(line.vatRate)) return { key: "rateInvalid", n, rate: line.vatRate };
  }
  return null;
}

/** A foreign currency needs a positive exchange rate (plain decimal text; null is a refused field). */
export function exchangeRateProblem(currency: string, rateText: string | null): boolean {
  if (currency === "RON") return false;
  const rate = plainToNumber(rateText, Number.NaN);
  return !(Number.isFinite(rate) && rate > 0);
}

/** The notes sent by the new page: the typed notes, then the payment details that apply. */
export function composeNotes(notes: string, method: string, iban: string, reference: string): string | null {
  const parts: string[] = [];
  if (method !== "ot") parts.push(`Metodă plată: ${method}`);
  if (iban.trim() !== "") parts.push(`IBAN: ${iban.trim()}`);
  if (reference.trim() !== "") parts.push(`Ref: ${reference.trim()}`);
  const tail = parts.join(" | ");
  const head = notes.trim() === "" ? "" : notes;
  if (head !== "" && tail !== "") return `${head}\n${tail}`;
  if (head !== "") return head;
  return tail === "" ? null : tail;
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

// ---------------------------------------------------------------------------------------
// Dates of the form

function pad(n: number): string {
  return String(n).padStart(2, "0");
}

/** A day of the calendar arithmetic below as YYYY-MM-DD; with no date, today in Romania. */
export function localDay(date?: Date): string {
  if (!date) return localToday();
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** A YYYY-MM-DD day moved by whole days in the local calendar; an unreadable day stays. */
export function addDays(day: string, days: number): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return day;
  return localDay(new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + days));
}

/** The number shown before saving: padded to four digits. */
export function paddedNumber(number: number | string | null | undefined): string {
  const text = String(number ?? "");
  return text === "" ? "" : text.padStart(4, "0");
}

export function moneyText(value: Dec): string {
  return decToText(round(value));
}

export { compare, parseDec };

/** The box of a line that a refused save points at. */
export type LineField = "name" | "quantity" | "unitPrice" | "vatRate";
export type LineMark = { line: number; field: LineField | null };

const PROBLEM_FIELDS: Record<string, LineField> = {
  nameRequired: "name",
  nameRequiredLong: "name",
  nameTooLong: "name",
  quantityPositive: "quantity",
  quantityPositiveLong: "quantity",
  quantityUnreadable: "quantity",
  priceNegative: "unitPrice",
  priceNegativeLong: "unitPrice",
  priceUnreadable: "unitPrice",
  rateInvalid: "vatRate",
};

/**
 * The first line whose quantity or price box holds a text it refuses (read as NaN), as the
 * problem to say and the box to mark: a figure that reads two ways or not at all is never
 * sent as 0. Null when every figure was read.
 */
export function unreadableLine(lines: readonly { quantity: number; unitPrice: number }[]): { problem: Problem; mark: LineMark } | null {
  for (const [index, line] of lines.entries()) {
    const n = index + 1;
    if (!Number.isFinite(line.quantity)) return { problem: { key: "quantityUnreadable", n }, mark: { line: n, field: "quantity" } };
    if (!Number.isFinite(line.unitPrice)) return { problem: { key: "priceUnreadable", n }, mark: { line: n, field: "unitPrice" } };
  }
  return null;
}

/** The lines and boxes the page's own checks refused, in order, the first one to be focused. */
export function problemMarks(problems: readonly Problem[]): LineMark[] {
  return problems.filter((p) => p.n !== undefined).map((p) => ({ line: p.n!, field: PROBLEM_FIELDS[p.key] ?? null }));
}

/**
 * The line a refusal of the backend names ("Linia 4: cantitatea trebuie > 0") and the box
 * its words point at; null when the text names no line.
 */
export function markFromMessage(text: string): LineMark | null {
  const match = /\blinia\s+(\d+)\b/i.exec(text);
  if (!match) return null;
  const line = Number(match[1]);
  if (!(line > 0)) return null;
  const rest = text.slice(match.index + match[0].length).toLowerCase();
  const field: LineField | null = /cantitat/.test(rest)
    ? "quantity"
    : /pre[țţt]/.test(rest)
      ? "unitPrice"
      : /cot[ăa]|tva/.test(rest)
        ? "vatRate"
        : /denumir|descrier/.test(rest)
          ? "name"
          : null;
  return { line, field };
}
