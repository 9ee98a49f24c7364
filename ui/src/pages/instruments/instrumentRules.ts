// The choices of the cheques and promissory notes screen: status groups and chips, the tabs
// and the search, which moves a row offers, the form's checks and the arguments sent.

import type { CreatePaymentInstrumentArgs, DiscountArgs, PaymentInstrument, UpdatePaymentInstrumentArgs } from "../../lib/api/treasury";
import { searchKey } from "../../lib/searchText";

export type Tab = "all" | "received" | "issued" | "active" | "settled";
export const TABS: readonly Tab[] = ["all", "received", "issued", "active", "settled"];

const GROUP: Record<string, { group: "active" | "settled"; chip: "sent" | "paid" | "over" }> = {
  registered: { group: "active", chip: "sent" },
  deposited: { group: "active", chip: "sent" },
  discounted: { group: "settled", chip: "paid" },
  collected: { group: "settled", chip: "paid" },
  paid: { group: "settled", chip: "paid" },
  dishonored: { group: "settled", chip: "over" },
};

export function groupOf(status: string): "active" | "settled" | null {
  return GROUP[status]?.group ?? null;
}

/** The chip's style class; a status the screen does not know looks like a registered one. */
export function chipStyle(status: string): "sent" | "paid" | "over" {
  return GROUP[status]?.chip ?? "sent";
}

function inTab(row: PaymentInstrument, tab: Tab): boolean {
  if (tab === "all") return true;
  if (tab === "received" || tab === "issued") return row.direction === tab;
  return groupOf(row.status) === tab;
}

export function tabCounts(rows: readonly PaymentInstrument[]): Record<Tab, number> {
  const counts = { all: 0, received: 0, issued: 0, active: 0, settled: 0 } as Record<Tab, number>;
  for (const tab of TABS) counts[tab] = rows.filter((r) => inTab(r, tab)).length;
  return counts;
}

/**
 * The tab, then the search: a row stays when its number, partner CUI, amount or the label
 * of its kind (in the interface language) holds the text, ignoring case.
 */
export function filterInstruments(rows: readonly PaymentInstrument[], tab: Tab, search: string, kindLabel: (kind: string) => string): PaymentInstrument[] {
  const needle = searchKey(search.trim());
  return rows.filter((row) => {
    if (!inTab(row, tab)) return false;
    if (needle === "") return true;
    return (
      searchKey(row.number).includes(needle) ||
      searchKey(row.partnerCui).includes(needle) ||
      row.amount.includes(needle) ||
      searchKey(kindLabel(row.kind)).includes(needle)
    );
  });
}

export type RowAction = "deposit" | "collect" | "dishonor" | "discount" | "pay" | "edit" | "delete";

/** The buttons of a row, in their order; delete is always there. */
export function rowActions(row: Pick<PaymentInstrument, "kind" | "direction" | "status">): RowAction[] {
  const received = row.direction === "received";
  const actions: RowAction[] = [];
  if (received && row.status === "registered") actions.push("deposit");
  if (received && row.status === "deposited") actions.push("collect", "dishonor");
  if (received && row.kind === "BO" && (row.status === "registered" || row.status === "deposited")) actions.push("discount");
  if (row.direction === "issued" && row.status === "registered") actions.push("pay");
  if (row.status === "registered") actions.push("edit");
  actions.push("delete");
  return actions;
}

export type FormValues = {
  kind: string;
  direction: string;
  number: string;
  partnerCui: string;
  amount: string;
  currency: string;
  issueDate: string;
  scadenta: string;
  notes: string;
};

export function initialForm(instrument: PaymentInstrument | null, today: string): FormValues {
  if (instrument === null) {
    return { kind: "CEC", direction: "received", number: "", partnerCui: "", amount: "", currency: "RON", issueDate: today, scadenta: "", notes: "" };
  }
  return {
    kind: instrument.kind,
    direction: instrument.direction,
    number: instrument.number ?? "",
    partnerCui: instrument.partnerCui ?? "",
    amount: instrument.amount,
    currency: "RON",
    issueDate: instrument.issueDate,
    scadenta: instrument.scadenta ?? "",
    notes: instrument.notes ?? "",
  };
}

export type FormErrors = Partial<Record<"amount" | "issueDate" | "scadenta", string>>;

/** Every rule at once; the values are the translation keys of the messages. */
export function formErrors(values: FormValues): FormErrors {
  const errors: FormErrors = {};
  const amount = Number(values.amount);
  if (values.amount.trim() === "" || !Number.isFinite(amount) || amount <= 0) errors.amount = "pi.validate.amount";
  if (values.issueDate === "") errors.issueDate = "pi.validate.issueDate";
  if (values.kind === "BO" && values.scadenta === "") errors.scadenta = "pi.validate.scadenta";
  if (values.kind === "CEC" && values.scadenta !== "") errors.scadenta = "pi.validate.scadentaCec";
  return errors;
}

const orNull = (text: string) => (text === "" ? null : text);

function fields(values: FormValues, companyId: string) {
  return {
    companyId,
    partnerCui: orNull(values.partnerCui),
    number: orNull(values.number),
    amount: values.amount,
    // Instruments are booked in lei without any rate: lei is the only currency there is.
    currency: "RON",
    issueDate: values.issueDate,
    scadenta: values.kind === "CEC" ? null : orNull(values.scadenta),
    notes: orNull(values.notes),
  };
}

export function createArgs(values: FormValues, companyId: string): CreatePaymentInstrumentArgs {
  return { ...fields(values, companyId), kind: values.kind, direction: values.direction };
}

export function updateArgs(values: FormValues, id: string, companyId: string): UpdatePaymentInstrumentArgs {
  return { ...fields(values, companyId), id };
}

/** The discount can be confirmed once a date and a discount above 0 are filled in. */
export function discountReady(date: string, discount: string): boolean {
  const value = Number(discount);
  return date !== "" && discount.trim() !== "" && Number.isFinite(value) && value > 0;
}

export function discountArgs(id: string, companyId: string, date: string, discount: string, commission: string): DiscountArgs {
  return { id, companyId, date, discountAmount: discount, commissionAmount: commission === "" ? null : commission };
}
