import { describe, expect, test } from "vitest";
import {
  detailActions,
  displayNotes,
  efacturaDeadline,
  filterInvoices,
  footerSums,
  monthsOf,
  NO_FILTERS,
  tabCounts,
  type ListFilters,
} from "./listLogic";
import type { Invoice, InvoiceListRow } from "../../lib/api/types";

function invoice(over: Partial<Invoice>): Invoice {
  return {
    id: "i", companyId: "c1", contactId: "k1", series: "FACT", number: 1, fullNumber: "FACT-0001",
    issueDate: "2026-03-10", dueDate: "2026-04-09", currency: "RON", exchangeRate: null,
    subtotalAmount: "100", vatAmount: "21", totalAmount: "121", status: "DRAFT",
    anafUploadId: null, anafIndex: null, anafSubmittedAt: null, anafValidatedAt: null, anafRejectedAt: null,
    xmlPath: null, pdfPath: null, rejectionReason: null, rejectionCode: null, notes: null,
    paymentMeansCode: "30", invoiceKind: "standard", stornoOfInvoiceId: null, createdAt: 0, updatedAt: 0,
    ...over,
  };
}

/** A row as the working list asks for it: brief, with its client. */
function listRow(over: Partial<InvoiceListRow>): InvoiceListRow {
  return {
    id: "i", fullNumber: "FACT-0001", issueDate: "2026-03-10", currency: "RON", subtotalAmount: "100", vatAmount: "21",
    totalAmount: "121", status: "DRAFT", anafUploadId: null, paymentStatus: null, contactName: "", contactCui: "",
    ...over,
  };
}

// The clients as the list's rows carry them.
const k1 = { contactName: "Ștefan Țesătorie SRL", contactCui: "RO123" };
const k2 = { contactName: "Alfa Beta SA", contactCui: "RO998877" };
const rows = [
  listRow({ id: "a", fullNumber: "FACT-0001", status: "VALIDATED", issueDate: "2026-03-10", totalAmount: "121", ...k1 }),
  listRow({ id: "b", fullNumber: "FACT-0002", status: "REJECTED", issueDate: "2026-02-01", totalAmount: "50.5", ...k2 }),
  listRow({ id: "c", fullNumber: "FACT-0003", status: "DRAFT", issueDate: "2026-03-15", totalAmount: "1000", currency: "EUR", ...k2 }),
  listRow({ id: "d", fullNumber: "SFACT-0004", status: "DRAFT", issueDate: "2026-01-20", totalAmount: "-121", ...k1 }),
];

describe("list filters", () => {
  test.each<[string, Partial<ListFilters>, string[]]>([
    ["no filter", {}, ["a", "b", "c", "d"]],
    ["drafts tab", { tab: "DRAFT" }, ["c", "d"]],
    ["errors only overrides the tab", { tab: "DRAFT", errorsOnly: true }, ["b"]],
    ["month", { month: "2026-03" }, ["a", "c"]],
    ["min", { min: "100" }, ["a", "c"]],
    ["max with a comma", { max: "50,5" }, ["b", "d"]],
    ["unreadable bound ignored", { min: "abc" }, ["a", "b", "c", "d"]],
    ["search by number", { search: "sfact" }, ["d"]],
    ["search by customer name, any case", { search: "  ALFA " }, ["b", "c"]],
    ["search by tax code", { search: "998" }, ["b", "c"]],
    ["search by customer name without its diacritics", { search: "stefan tes" }, ["a", "d"]],
    ["all filters together", { tab: "DRAFT", month: "2026-03", search: "alfa", min: "500" }, ["c"]],
    ["nothing matches", { search: "zzz" }, []],
  ])("%s", (_name, over, ids) => {
    expect(filterInvoices(rows, { ...NO_FILTERS, ...over }).map((r) => r.id)).toEqual(ids);
  });

  test("tab counts: all is the backend's total, others count loaded rows", () => {
    const counts = tabCounts(rows, 1200);
    expect(counts).toMatchObject({ all: 1200, DRAFT: 2, VALIDATED: 1, REJECTED: 1, STORNED: 0 });
  });

  test("months newest first, footer sums only in lei", () => {
    expect(monthsOf(rows)).toEqual(["2026-03", "2026-02", "2026-01"]);
    expect(footerSums(rows)).toEqual({ net: 300, vat: 63, total: 50.5, otherCurrency: 1 });
  });
});

describe("invoice page", () => {
  test("the credit-note marker is not shown in the notes", () => {
    expect(displayNotes("STORNO_OF:FACT-0001|Storno pentru factura FACT-0001. Motiv: retur")).toBe(
      "Storno pentru factura FACT-0001. Motiv: retur",
    );
    expect(displayNotes("Plata în 30 zile")).toBe("Plata în 30 zile");
    expect(displayNotes(null)).toBe("");
  });

  test.each([
    ["validated with an upload id", { status: "VALIDATED", anafUploadId: "u1" }, { storno: true, advance: true, devalidate: false }],
    ["validated by hand", { status: "VALIDATED" }, { storno: true, advance: true, devalidate: true }],
    ["validated credit note", { status: "VALIDATED", stornoOfInvoiceId: "x" }, { storno: false, advance: true, devalidate: true }],
    ["draft", { status: "DRAFT" }, { storno: false, edit: true, payment: false }],
    ["draft without its XML yet", { status: "DRAFT", xmlPath: null }, { submit: true, checkStatus: false }],
    ["queued (outcome of the upload unknown)", { status: "QUEUED" }, { submit: false, checkStatus: true }],
    ["submitted", { status: "SUBMITTED", anafUploadId: "3828" }, { submit: false, checkStatus: true }],
    ["draft that still carries an upload id", { status: "DRAFT", anafUploadId: "3828" }, { submit: true, checkStatus: true }],
  ] as const)("actions of a %s invoice", (_name, over, expected) => {
    expect(detailActions(invoice(over))).toMatchObject(expected);
  });

  test("the e-Factura deadline skips weekends and Orthodox Easter", () => {
    const found = efacturaDeadline("2026-04-10", "DRAFT", new Date(2026, 3, 18));
    expect(found?.deadline.toDateString()).toBe(new Date(2026, 3, 20).toDateString());
    expect(found?.daysLeft).toBe(2);
    expect(efacturaDeadline("2025-12-31", "DRAFT", new Date(2026, 0, 1))).toBeNull();
    expect(efacturaDeadline("2026-04-10", "VALIDATED", new Date(2026, 3, 18))).toBeNull();
    expect(efacturaDeadline("2026-04-10", "REJECTED", new Date(2026, 3, 23))?.daysLeft).toBe(-3);
  });

  test.each([
    // The issue day is not counted: the five days start the day after.
    ["2026-11-10", "2026-11-17"],
    // 1–2 and 6–7 January are holidays; the days run into the next year.
    ["2026-12-29", "2027-01-08"],
    // 24 January (a Sunday in 2027) and an issue on a Friday.
    ["2027-01-22", "2027-01-29"],
    // Orthodox Good Friday 30 April, 1 May, Easter Monday 3 May 2027.
    ["2027-04-28", "2027-05-07"],
    // Whit Monday 21 June 2027.
    ["2027-06-16", "2027-06-24"],
    // 30 November and 1 December.
    ["2026-11-26", "2026-12-07"],
  ])("an invoice issued on %s is due at ANAF by %s", (issued, due) => {
    const found = efacturaDeadline(issued, "DRAFT", new Date(2026, 0, 1));
    const d = found!.deadline;
    expect(`${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`).toBe(due);
  });
});
