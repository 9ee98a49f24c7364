// The delivery notes' records as the commands send them, and the page's pure rules: tabs,
// search, the menu of a note, the form's checks and the input it sends.

import type { EditorLine } from "../../lib/lines/lineRules";
import { newRowId } from "../../lib/lines/lineRules";
import { formatMoney } from "../../lib/format";
import { searchKey } from "../../lib/searchText";

export type Aviz = {
  id: string;
  companyId: string;
  contactId: string;
  series: string;
  number: number;
  fullNumber: string;
  avizDate: string;
  transportMeans: string | null;
  driverName: string | null;
  vehiclePlate: string | null;
  destination: string | null;
  status: string;
  invoiceId: string | null;
  gestiuneId: string | null;
  currency: string;
  exchangeRate: number | null;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
  /** In the list's rows: the client as the partner is named now and its fiscal code ("" without one). */
  contactName?: string;
  contactCui?: string;
};

/** The client a listed note names; a dash when the partner is gone. */
export function clientName(a: Pick<Aviz, "contactName">): string {
  return a.contactName || "—";
}

export type AvizLine = {
  id: string;
  avizId: string;
  position: number;
  productId: string | null;
  name: string;
  description: string | null;
  quantity: string;
  unit: string;
  unitPrice: string;
  vatRate: string;
  vatCategory: string;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  revenueKind: string;
};

export type AvizWithLines = { aviz: Aviz; lines: AvizLine[] };

export type Tab = "all" | "draft" | "facturate";
export const TABS: readonly Tab[] = ["all", "draft", "facturate"];
export const CURRENCIES = ["RON", "EUR", "USD"] as const;

export function inTab(status: string, tab: Tab): boolean {
  if (tab === "draft") return status === "DRAFT";
  if (tab === "facturate") return status === "ISSUED" || status === "INVOICED";
  return true;
}

export function tabCounts(rows: readonly Aviz[]): Record<Tab, number> {
  return {
    all: rows.length,
    draft: rows.filter((r) => inTab(r.status, "draft")).length,
    facturate: rows.filter((r) => inTab(r.status, "facturate")).length,
  };
}

/** A note's total in the list, with its currency whatever it is (lei included), as the invoice list shows it. */
export function listTotal(a: Pick<Aviz, "totalAmount" | "currency">): string {
  return `${formatMoney(a.totalAmount)} ${a.currency || "RON"}`;
}

export function displayNumber(a: Pick<Aviz, "fullNumber" | "series" | "number">): string {
  return a.fullNumber || `${a.series}-${String(a.number).padStart(4, "0")}`;
}

/** The notes of the tab whose number, client or destination holds the search text. */
export function visibleRows(rows: readonly Aviz[], tab: Tab, search: string): Aviz[] {
  const q = searchKey(search.trim());
  return rows.filter((r) => {
    if (!inTab(r.status, tab)) return false;
    if (!q) return true;
    return [displayNumber(r), r.contactName ?? "", r.destination ?? ""].some((v) => searchKey(v).includes(q));
  });
}

export type MenuAction = "issue" | "convertToInvoice" | "print";

/** No command deletes a note: a draft is issued, an issued note converted, any note printed. */
export function menuActions(status: string): MenuAction[] {
  if (status === "DRAFT") return ["issue", "print"];
  if (status === "ISSUED") return ["convertToInvoice", "print"];
  return ["print"];
}

export function statusChip(status: string): "sent" | "paid" {
  return status === "ISSUED" || status === "INVOICED" ? "paid" : "sent";
}

export function firstLine(): EditorLine {
  return { rowId: newRowId(), name: "", quantity: 1, unit: "buc", unitPrice: 0, vatRate: 21, vatCategory: "S", revenueKind: "goods" };
}

export type AvizForm = {
  companyId: string;
  contactId: string;
  avizDate: string;
  series: string;
  currency: string;
  exchangeRate: string;
  gestiuneId: string;
  transportMeans: string;
  driverName: string;
  vehiclePlate: string;
  destination: string;
  notes: string;
  lines: readonly EditorLine[];
};

const orNull = (v: string): string | null => (v.trim() === "" ? null : v);

/** The first refusal of the form (a translation key), or null when it may be sent. */
export function formRefusal(f: AvizForm): string | null {
  if (!f.contactId) return "avize.validate.contact";
  if (!f.avizDate) return "avize.validate.date";
  if (f.lines.length === 0) return "avize.validate.lines";
  if (f.currency !== "RON" && !(Number(f.exchangeRate) > 0)) return "avize.validate.exchangeRate";
  return null;
}

/** The create_aviz input: catalogue lines keep their product, so they leave stock when issued. */
export function avizInput(f: AvizForm) {
  return {
    companyId: f.companyId,
    contactId: f.contactId,
    series: f.series.trim() === "" ? "AVZ" : f.series,
    avizDate: f.avizDate,
    gestiuneId: orNull(f.gestiuneId),
    transportMeans: orNull(f.transportMeans),
    driverName: orNull(f.driverName),
    vehiclePlate: orNull(f.vehiclePlate),
    destination: orNull(f.destination),
    notes: orNull(f.notes),
    currency: f.currency,
    exchangeRate: f.currency === "RON" ? null : Number(f.exchangeRate),
    lines: f.lines.map((l) => ({
      productId: l.productId ?? null,
      name: l.name,
      description: l.description ? l.description : null,
      quantity: l.quantity,
      unit: l.unit || "buc",
      unitPrice: l.unitPrice,
      vatRate: l.vatRate,
      vatCategory: l.vatCategory,
      revenueKind: l.revenueKind ? l.revenueKind : null,
    })),
  };
}

export type PickableInvoice = { id: string; contactId: string; currency: string; status: string; stornoOfInvoiceId?: string | null };

/** The invoices a note may be linked to: validated, of its client and currency, not credit notes. */
export function linkableInvoices<T extends PickableInvoice>(invoices: readonly T[], note: Pick<Aviz, "contactId" | "currency">): T[] {
  const cur = (c: string) => (c || "RON").trim().toUpperCase();
  return invoices.filter(
    (i) => i.status === "VALIDATED" && i.contactId === note.contactId && cur(i.currency) === cur(note.currency) && !i.stornoOfInvoiceId,
  );
}
