// What the invoice form holds while it is filled in, and the form of a new invoice.

import type { Company, Contact } from "../../../lib/api/types";
import { newLine, type EditorLine } from "../../../lib/lines/lineRules";
import { addDays, daysBetween, localDay } from "../../../lib/days";

export type FormState = {
  buyer: Contact | null;
  series: string;
  number: string;
  issueDate: string;
  dueDate: string;
  currency: string;
  /** Plain decimal text ("4.9752"), "" when empty, null while the field refuses what was typed. */
  exchangeRate: string | null;
  notes: string;
  paymentMeansCode: string;
  lines: EditorLine[];
  method: string;
  iban: string;
  reference: string;
  advance: boolean;
};

/** Sets one field of the form. */
export type SetField = <K extends keyof FormState>(key: K, value: FormState[K]) => void;

/** The form of a new invoice, once the company is known. */
export function newFormState(company: Company, nextNumber: number | null | undefined): FormState {
  const today = localDay();
  const number = nextNumber ?? (Number.isFinite(company.lastInvoiceNumber) ? company.lastInvoiceNumber + 1 : 1);
  return {
    buyer: null,
    series: company.invoiceSeries ?? "",
    number: String(number),
    issueDate: today,
    dueDate: addDays(today, 30),
    currency: "RON",
    exchangeRate: "",
    notes: "",
    paymentMeansCode: "30",
    lines: [newLine({ country: "RO", sellerVatPayer: company.vatPayer, buyerHasVatId: true })],
    method: "ot",
    iban: "",
    reference: "",
    advance: false,
  };
}

/**
 * The due date once the issue date moves, while the user has not set it by hand: the buyer's
 * payment term when it has one, otherwise the same number of days the form held until now (a
 * new invoice's 30), so an invoice dated back keeps its term instead of a due date left behind.
 */
export function dueDateAfterIssueMove(form: FormState, issueDate: string): string {
  const term = form.buyer?.paymentTermDays;
  if (term !== null && term !== undefined) return addDays(issueDate, term);
  const gap = daysBetween(form.issueDate, form.dueDate);
  if (gap === null || gap < 0) return form.dueDate;
  return addDays(issueDate, gap);
}
