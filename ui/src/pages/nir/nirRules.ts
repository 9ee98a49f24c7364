// The pure rules of the reception note page: the records the backend answers, the shown
// number, the list filter, the default day, the form's lines, the request and the prefill.

import { parseAmount } from "../../lib/format";
import { searchKey } from "../../lib/searchText";

export type NirDocument = {
  id: string;
  companyId: string;
  gestiuneId: string;
  receivedInvoiceId: string | null;
  supplierName: string | null;
  supplierCui: string | null;
  nirSeries: string | null;
  nirNumber: number;
  nirDate: string;
  retailMode: boolean;
  status: string;
  comisieReceptie: string | null;
  observatii: string | null;
  createdAt: number;
  finalizedAt: number | null;
  /** The list's value at cost of the note's lines (two decimals); absent on a single note. */
  valueCost?: string;
};

export type NirLine = {
  id: string;
  nirId: string;
  productId: string | null;
  denumire: string;
  um: string | null;
  qty: string;
  unitCost: string;
  vatRate: string;
  adaosPct: string | null;
  valueCost: string;
  valueAdaos: string;
  valueTvaNeex: string;
  pretAmanunt: string;
  lineNo: number;
};

export type NirDetail = { document: NirDocument; lines: NirLine[] };

export type NirLineInput = {
  productId?: string | null;
  denumire: string;
  um?: string | null;
  qty: string;
  unitCost: string;
  vatRate: string;
  adaosPct?: string | null;
  lineNo: number;
};

export type NirInput = {
  gestiuneId: string;
  receivedInvoiceId?: string | null;
  supplierName?: string | null;
  supplierCui?: string | null;
  nirDate: string;
  retailMode?: boolean | null;
  comisieReceptie?: string | null;
  observatii?: string | null;
  lines: NirLineInput[];
};

export type Gestiune = { id: string; cod: string; denumire: string };

/** "A-7" for a note with a series, "7" without. */
export function shownNumber(d: Pick<NirDocument, "nirSeries" | "nirNumber">): string {
  return d.nirSeries ? `${d.nirSeries}-${d.nirNumber}` : String(d.nirNumber);
}

export type NirTab = "all" | "draft" | "finalized";

export function tabCounts(list: readonly NirDocument[]): Record<NirTab, number> {
  const finalized = list.filter((d) => d.status === "finalized").length;
  return { all: list.length, draft: list.filter((d) => d.status === "draft").length, finalized };
}

/** The notes of the tab whose shown number or supplier holds the search text, case ignored. */
export function visibleNotes(list: readonly NirDocument[], tab: NirTab, search: string): NirDocument[] {
  const needle = searchKey(search.trim());
  return list.filter((d) => {
    if (tab !== "all" && d.status !== tab) return false;
    if (!needle) return true;
    return searchKey(shownNumber(d)).includes(needle) || searchKey(d.supplierName).includes(needle);
  });
}

/** Today in Romania: a note made just after midnight there bears the new day. */
export { localToday } from "../../lib/format";

export function newLine(position: number): NirLineInput {
  return { denumire: "", qty: "1.000000", unitCost: "0.00", vatRate: "21", lineNo: position };
}

/** The lines numbered by their position, 1, 2, 3 … */
export function renumber(lines: readonly NirLineInput[]): NirLineInput[] {
  return lines.map((l, i) => ({ ...l, lineNo: i + 1 }));
}

export type NirForm = {
  nirDate: string;
  gestiuneId: string;
  supplierName: string;
  supplierCui: string;
  comisieReceptie: string;
  observatii: string;
  retailMode: boolean;
  receivedInvoiceId: string | null;
  lines: NirLineInput[];
};

export function emptyForm(today: string): NirForm {
  return {
    nirDate: today,
    gestiuneId: "",
    supplierName: "",
    supplierCui: "",
    comisieReceptie: "",
    observatii: "",
    retailMode: false,
    receivedInvoiceId: null,
    lines: [newLine(1)],
  };
}

/** The request of `create_nir`: empty texts left out, the lines numbered by position. */
export function buildInput(form: NirForm): NirInput {
  const input: NirInput = { gestiuneId: form.gestiuneId, nirDate: form.nirDate, retailMode: form.retailMode, lines: renumber(form.lines) };
  if (form.receivedInvoiceId) input.receivedInvoiceId = form.receivedInvoiceId;
  if (form.supplierName) input.supplierName = form.supplierName;
  if (form.supplierCui) input.supplierCui = form.supplierCui;
  if (form.comisieReceptie) input.comisieReceptie = form.comisieReceptie;
  if (form.observatii) input.observatii = form.observatii;
  return input;
}

/**
 * The form after a proposal: supplier, CUI, date (when proposed), the invoice and the lines
 * come from the answer; location, retail mode, committee and remarks stay as they were.
 */
export function applyPrefill(form: NirForm, answer: NirInput, typedId: string): NirForm {
  return {
    ...form,
    supplierName: answer.supplierName ?? "",
    supplierCui: answer.supplierCui ?? "",
    nirDate: answer.nirDate ? answer.nirDate : form.nirDate,
    receivedInvoiceId: answer.receivedInvoiceId ?? typedId,
    lines: renumber(answer.lines),
  };
}

/** The refusal of a note that would receive again what an earlier note of its invoice received. */
export function receivedAgain(message: string): boolean {
  return message.includes("a fost deja recepționată pe alt NIR");
}

/**
 * What finalising the note posts, for the question asked first: the lines that enter stock
 * (those with a catalogue product), their value at cost in bani and whether the supplier is
 * owed on 408 (a note without an invoice) or the markup goes to 378/4428 (retail mode).
 */
export function finalizeSummary(d: Pick<NirDocument, "receivedInvoiceId" | "retailMode">, lines: readonly NirLine[]): { count: number; bani: number; owedOn408: boolean; retail: boolean } {
  const stocked = lines.filter((l) => (l.productId ?? "").trim() !== "");
  const bani = stocked.reduce((sum, l) => sum + Math.round(parseAmount(l.valueCost) * 100), 0);
  return { count: stocked.length, bani, owedOn408: !d.receivedInvoiceId && bani > 0, retail: d.retailMode };
}

export type NirTotals = { cost: number; adaos: number; tvaNeex: number; amanunt: number };

export function lineTotals(lines: readonly NirLine[]): NirTotals {
  return lines.reduce(
    (t, l) => ({
      cost: t.cost + parseAmount(l.valueCost),
      adaos: t.adaos + parseAmount(l.valueAdaos),
      tvaNeex: t.tvaNeex + parseAmount(l.valueTvaNeex),
      amanunt: t.amanunt + parseAmount(l.pretAmanunt),
    }),
    { cost: 0, adaos: 0, tvaNeex: 0, amanunt: 0 },
  );
}
