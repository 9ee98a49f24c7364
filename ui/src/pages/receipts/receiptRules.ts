// The rules of the receipts screen that need no page: the day as the table writes it, the
// payer's initials, the pager's numbers and the input a filled form sends.

import type { ReceiptInput } from "../../lib/api/receiptTypes";
import { add, compare, decToText, mul, parseDec } from "../../lib/decimal";
import { parseAmount } from "../../lib/format";

export const PAGE_SIZE = 25;

export { receiptDate } from "../../lib/format";

/** The first letters of the first two words, upper-cased. */
export function initials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0]!.toLocaleUpperCase("ro-RO"))
    .join("");
}

/** "CH-12". */
export function receiptNo(r: { series: string; number: number }): string {
  return `${r.series}-${r.number}`;
}

export type PagerView = { page: number; pages: number; first: number; last: number; buttons: number[] };

/** The client-side pager of `count` rows at `page` (clamped), 25 rows a page, five buttons at most. */
export function pager(count: number, page: number): PagerView {
  const pages = Math.max(1, Math.ceil(count / PAGE_SIZE));
  const current = Math.min(Math.max(1, page), pages);
  const start = Math.max(1, Math.min(current - 2, pages - 4));
  const end = Math.min(pages, start + 4);
  const buttons: number[] = [];
  for (let n = start; n <= end; n++) buttons.push(n);
  return {
    page: current,
    pages,
    first: count === 0 ? 0 : (current - 1) * PAGE_SIZE + 1,
    last: Math.min(current * PAGE_SIZE, count),
    buttons,
  };
}

export type ReceiptForm = {
  amount: string;
  currency: string;
  issueDate: string;
  series: string;
  payerName: string;
  notes: string;
  contactId: string | null;
  invoiceId: string | null;
};

/**
 * What the form sends, or the key of the text that stops it: an empty or not positive amount,
 * a blank issue date. Blank optional texts are left out; the payer rule is the backend's.
 */
export function receiptInput(form: ReceiptForm): { input: ReceiptInput } | { error: "amountPositive" | "dateRequired" } {
  const amount = form.amount.trim();
  if (amount === "" || parseAmount(amount) <= 0) return { error: "amountPositive" };
  if (form.issueDate.trim() === "") return { error: "dateRequired" };
  const input: ReceiptInput = {
    amount,
    issueDate: form.issueDate,
    series: form.series.trim() || "CH",
    currency: form.currency || "RON",
  };
  const payer = form.payerName.trim();
  if (payer) input.payerName = payer;
  const notes = form.notes.trim();
  if (notes) input.notes = notes;
  if (form.contactId) input.contactId = form.contactId;
  if (form.invoiceId) input.invoiceId = form.invoiceId;
  return { input };
}

/** What is still to be paid of an invoice: its total less what was paid, never below zero (plain text, two decimals). */
export function openAmount(total: string, paid: string): string {
  const left = add(parseDec(total), mul(parseDec(paid), parseDec("-1")));
  if (compare(left, parseDec("0")) <= 0) return "0.00";
  const [whole, fraction = ""] = decToText(left).split(".");
  return `${whole}.${fraction.padEnd(2, "0")}`;
}

/** Whether the receipt's amount is more than what its invoice still has open. */
export function exceedsOpen(amount: string, open: string | null): boolean {
  return open !== null && compare(parseDec(amount), parseDec(open)) > 0;
}

/**
 * A receipt for an invoice records the invoice's cash payment: issuing it says so, and the
 * question before deleting it says the payment goes with it.
 */
export function createdNoticeKey(input: { invoiceId?: string | null }): "notify.createdWithPayment" | "notify.created" {
  return input.invoiceId ? "notify.createdWithPayment" : "notify.created";
}

export function deleteQuestionKey(receipt: { invoiceId?: string | null }): "confirm.deleteWithPaymentMsg" | "confirm.deleteMsg" {
  return receipt.invoiceId ? "confirm.deleteWithPaymentMsg" : "confirm.deleteMsg";
}
