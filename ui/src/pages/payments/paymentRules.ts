// The arithmetic and the choices of the payments screen and of the invoices' payment panels:
// what is still due, which invoices are overdue, the status chip, the tab counts and the
// RON totals, the amount the dialog proposes, the exchange difference of a foreign payment
// and the arguments of a payment sent to the backend.
//
// Amounts are counted in whole bani and rates are exact decimals, taken as typed or as
// stored with all their places (a rate of 4.977125 is not 4.9771), so that 100 × 4.975 is
// 497.50 exactly and not 497.4999…, which would show a cent less.

import type { Invoice } from "../../lib/api/invoices";
import type { AddPaymentArgs, AddReceivedPaymentArgs, PaymentsCollected, PaymentStatus, PaymentSummary } from "../../lib/api/treasury";
import { decFromNumber, mul, parseDec, round, type Dec } from "../../lib/decimal";
import { parseAmount } from "../../lib/format";
import { searchKey } from "../../lib/searchText";

/** An amount (decimal text or number) in bani; unreadable is 0. */
export function toBani(value: unknown): number {
  return Math.round(parseAmount(value) * 100);
}

/** A rate as an exact decimal with every place it was typed or stored with; null when it is no number above 0. */
export function exactRate(value: unknown): Dec | null {
  let rate: Dec | null = null;
  if (typeof value === "number") rate = Number.isFinite(value) ? decFromNumber(value) : null;
  else if (typeof value === "string" && /^\s*(\d+(\.\d*)?|\.\d+)\s*$/.test(value)) rate = parseDec(value);
  return rate !== null && rate.m > 0n ? rate : null;
}

/** Bani × rate in bani, rounded half away from zero as the books round a line. */
function leiBani(bani: number, rate: Dec): number {
  const lei = round(mul({ m: BigInt(bani), s: 2 }, rate), 2);
  return Number(lei.m * 10n ** BigInt(2 - lei.s));
}

/** What is still due on an invoice, never below 0, in bani. */
export function restBani(total: unknown, paid: unknown): number {
  return Math.max(0, toBani(total) - toBani(paid));
}

/** The amount the dialog proposes: the rest with two decimals and a point, empty when nothing is due. */
export function prefillAmount(rest: number): string {
  return rest > 0 ? (rest / 100).toFixed(2) : "";
}

/** The currency written after an amount: none for lei. */
export function currencySuffix(currency: string | null | undefined): string {
  return !currency || currency === "RON" ? "" : ` ${currency}`;
}

export function isRon(currency: string | null | undefined): boolean {
  return !currency || currency.trim().toUpperCase() === "RON";
}

export { localToday } from "../../lib/format";


export type Summary = { paid: string; status: PaymentStatus; payments: PaymentSummary["payments"] };

const NO_SUMMARY: Summary = { paid: "0", status: "UNPAID", payments: [] };

export function summaryMap(summaries: readonly PaymentSummary[] | undefined): Map<string, Summary> {
  return new Map((summaries ?? []).map((s) => [s.invoiceId, { paid: s.paidAmount, status: s.paymentStatus, payments: s.payments }]));
}

/** An invoice the summaries do not name counts as paid 0, "UNPAID". */
export function summaryOf(map: Map<string, Summary>, invoiceId: string): Summary {
  return map.get(invoiceId) ?? NO_SUMMARY;
}

/** Overdue: a due date before today (text comparison) on an invoice not fully paid. */
export function isOverdue(dueDate: string | null | undefined, status: string, today: string): boolean {
  return !!dueDate && status !== "PAID" && dueDate < today;
}

export type ChipLook = { style: "late" | "paid" | "wait" | "sent"; icon: string; key: string };

/** The payment chip; an overdue invoice shows as such whatever else it is. */
export function chipOf(status: string, overdue: boolean): ChipLook {
  if (overdue) return { style: "late", icon: "triangle", key: "payments.chip.overdue" };
  if (status === "PAID") return { style: "paid", icon: "checkC", key: "payments.chip.paid" };
  if (status === "PARTIAL") return { style: "wait", icon: "clock", key: "payments.chip.partial" };
  return { style: "sent", icon: "dot", key: "payments.chip.unpaid" };
}

export const METHODS = ["transfer", "cash", "card", "other"] as const;

/** The translation key of a method, or null when the stored method is to be shown as written. */
export function methodKey(method: string): string | null {
  return (METHODS as readonly string[]).includes(method) ? `payments.method.${method}` : null;
}

export type Tab = "all" | "UNPAID" | "PARTIAL" | "PAID" | "OVERDUE";

export type Row = { invoice: Invoice; paid: string; status: PaymentStatus; overdue: boolean; rest: number; clientName: string };

/**
 * The rows of the invoices the client owes on. A draft is not issued yet: it is no claim and
 * no part of the books, so it is neither listed nor summed in what is due. The client's name
 * is the one the invoice list's row carries (the partner as named now).
 */
export function buildRows(invoices: readonly Invoice[], summaries: Map<string, Summary>, today: string): Row[] {
  return invoices.filter((invoice) => invoice.status !== "DRAFT").map((invoice) => {
    const s = summaryOf(summaries, invoice.id);
    return {
      invoice,
      paid: s.paid,
      status: s.status,
      overdue: isOverdue(invoice.dueDate, s.status, today),
      rest: restBani(invoice.totalAmount, s.paid),
      clientName: invoice.contactName ?? "",
    };
  });
}

export function tabCounts(rows: readonly Row[]): Record<Tab, number> {
  const counts: Record<Tab, number> = { all: rows.length, UNPAID: 0, PARTIAL: 0, PAID: 0, OVERDUE: 0 };
  for (const row of rows) {
    counts[row.status] += 1;
    if (row.overdue) counts.OVERDUE += 1;
  }
  return counts;
}

/** The tab first, then the search on the number and the client's name; the list's order stays. */
export function filterRows(rows: readonly Row[], tab: Tab, search: string): Row[] {
  const needle = searchKey(search.trim());
  return rows.filter((row) => {
    if (tab === "OVERDUE" ? !row.overdue : tab !== "all" && row.status !== tab) return false;
    if (needle === "") return true;
    return searchKey(row.invoice.fullNumber).includes(needle) || searchKey(row.clientName).includes(needle);
  });
}

/**
 * An amount of an invoice in lei (bani): as it stands for a lei invoice, at the invoice's
 * rate for a foreign one, null when a foreign invoice has no rate.
 */
export function inLei(amountBani: number, currency: string | null | undefined, exchangeRate: number | null | undefined): number | null {
  if (isRon(currency)) return amountBani;
  const rate = exactRate(exchangeRate);
  return rate === null ? null : leiBani(amountBani, rate);
}

export type Totals = { due: number; overdue: number; collected: number; withoutRate: number };

/**
 * The three cards, in bani of lei. Due and overdue cover the loaded invoices; collected is
 * what the backend adds up over every invoice of the company (`collected`, in lei), since
 * the screen reads only its rows' summaries. A foreign amount that has no rate to turn it
 * into lei stays out, and its invoice is counted in `withoutRate`, once whichever card left
 * it out.
 */
export function totals(rows: readonly Row[], collected: PaymentsCollected | undefined): Totals {
  const result: Totals = { due: 0, overdue: 0, collected: toBani(collected?.collected), withoutRate: 0 };
  const missing = new Set<string>(collected?.withoutRate ?? []);
  for (const row of rows) {
    if (row.status === "PAID") continue;
    const lei = inLei(row.rest, row.invoice.currency, row.invoice.exchangeRate);
    if (lei === null) {
      if (row.rest > 0) missing.add(row.invoice.id);
      continue;
    }
    result.due += lei;
    if (row.overdue) result.overdue += lei;
  }
  result.withoutRate = missing.size;
  return result;
}

/** A full payment when the amount reaches the rest less half a ban. */
export function settlesInFull(amountBani: number, rest: number): boolean {
  return amountBani * 2 >= rest * 2 - 1;
}

/** A decimal text with at most `decimals` decimals in units of 10^-decimals; null when it is not one. */
export function scaled(text: string, decimals: number): number | null {
  const match = /^\s*(-?)(\d*)(?:\.(\d*))?\s*$/.exec(text);
  if (!match || (match[2] === "" && (match[3] ?? "") === "")) return null;
  const fraction = match[3] ?? "";
  if (fraction.length > decimals) return null;
  const units = Number(match[2] || "0") * 10 ** decimals + Number(fraction.padEnd(decimals, "0") || "0");
  return match[1] === "-" ? -units : units;
}

/**
 * The exchange difference of a foreign payment in bani, as the payment's journal books it:
 * the bank line (amount at the payment rate) less the part of the receivable it settles at
 * the invoice rate, each rounded to the ban. With `restBani` (what was due before) the
 * settled part is the due before less the due after, both at the invoice rate, so a last
 * instalment takes up the rounding of the earlier ones. Null while the amount or the rate is
 * not a number, or a rate is not above 0.
 */
export function fxDifference(amount: string, rate: string, invoiceRate: number | string | null | undefined, restBani?: number): number | null {
  const bani = scaled(amount, 2);
  const paidRate = exactRate(rate);
  const issuedRate = exactRate(invoiceRate);
  if (bani === null || paidRate === null || issuedRate === null) return null;
  const settled = restBani === undefined ? leiBani(bani, issuedRate) : leiBani(restBani, issuedRate) - leiBani(restBani - bani, issuedRate);
  return leiBani(bani, paidRate) - settled;
}

/** The payment in lei at the typed rate, in bani; null unless both read and the rate is above 0. */
export function ronEquivalent(amount: string, rate: string): number | null {
  const bani = scaled(amount, 2);
  const exact = exactRate(rate);
  if (bani === null || exact === null) return null;
  return leiBani(bani, exact);
}

export type PaymentForm = { amount: string; paidAt: string; method: string; reference: string; notes: string; rate: string };

export function freshForm(today: string, amount = ""): PaymentForm {
  return { amount, paidAt: today, method: "transfer", reference: "", notes: "", rate: "" };
}

/**
 * The `args` of `add_payment`: the amount as the field holds it, the reference and notes
 * only when filled, the rate only when it is a number above 0. No currency: the payment
 * takes the invoice's.
 */
export function paymentArgs(form: PaymentForm, invoiceId: string, companyId: string): AddPaymentArgs {
  const args: AddPaymentArgs = { invoiceId, companyId, amount: form.amount, paidAt: form.paidAt, method: form.method };
  if (form.reference.trim() !== "") args.reference = form.reference;
  if (form.notes.trim() !== "") args.notes = form.notes;
  const rate = Number(form.rate);
  if (form.rate.trim() !== "" && Number.isFinite(rate) && rate > 0) args.exchangeRate = rate;
  return args;
}

/** The `args` of a supplier payment: the amount trimmed, the rate only when it is a number above 0. */
export function receivedPaymentArgs(
  form: { amount: string; paidAt: string; method: string; rate: string },
  receivedInvoiceId: string,
  companyId: string,
): AddReceivedPaymentArgs {
  const args: AddReceivedPaymentArgs = { receivedInvoiceId, companyId, amount: form.amount.trim(), paidAt: form.paidAt, method: form.method };
  const rate = Number(form.rate);
  if (form.rate.trim() !== "" && Number.isFinite(rate) && rate > 0) args.exchangeRate = rate;
  return args;
}
