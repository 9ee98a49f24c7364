import { describe, expect, it } from "vitest";
import { avizInput, clientName, firstLine, formRefusal, linkableInvoices, listTotal, menuActions, tabCounts, visibleRows, type Aviz, type AvizForm } from "./avizRules";

const note = (over: Partial<Aviz>): Aviz => ({
  id: "a", companyId: "co", contactId: "c1", series: "AVZ", number: 1, fullNumber: "AVZ-0001", avizDate: "2026-12-10",
  transportMeans: null, driverName: null, vehiclePlate: null, destination: null, status: "DRAFT", invoiceId: null, gestiuneId: null,
  currency: "RON", exchangeRate: null, subtotalAmount: "0", vatAmount: "0", totalAmount: "0", notes: null, createdAt: 0, updatedAt: 0,
  ...over,
});

const form = (over: Partial<AvizForm>): AvizForm => ({
  companyId: "co", contactId: "c1", avizDate: "2026-12-10", series: "", currency: "RON", exchangeRate: "", gestiuneId: "",
  transportMeans: "", driverName: " ", vehiclePlate: "", destination: "Cluj", notes: "", lines: [firstLine()], ...over,
});

describe("delivery-note list", () => {
  const rows = [
    note({ id: "1", status: "DRAFT", contactName: "Alfa SRL" }),
    note({ id: "2", status: "ISSUED", fullNumber: "AVZ-0002", destination: "Str. Lungă", contactName: "Alfa SRL" }),
    note({ id: "3", status: "INVOICED", contactId: "c2", contactName: "Beta Țesătorie SRL" }),
  ];

  it("counts issued and invoiced notes under the invoiced tab and searches number, client and destination", () => {
    expect(tabCounts(rows)).toEqual({ all: 3, draft: 1, facturate: 2 });
    expect(visibleRows(rows, "facturate", "   ").map((r) => r.id)).toEqual(["2", "3"]);
    expect(visibleRows(rows, "all", "LUNG").map((r) => r.id)).toEqual(["2"]);
    expect(visibleRows(rows, "all", "beta tesatorie").map((r) => r.id)).toEqual(["3"]);
    expect(visibleRows(rows, "all", "alfa").map((r) => r.id)).toEqual(["1", "2"]);
  });

  it("writes a note's total with its currency, lei included, as the invoice list does", () => {
    expect(listTotal({ totalAmount: "544.5", currency: "RON" })).toBe("544,50 RON");
    expect(listTotal({ totalAmount: "1234.5", currency: "EUR" })).toBe("1.234,50 EUR");
    expect(listTotal({ totalAmount: "10", currency: "" })).toBe("10,00 RON");
  });

    it("names a note's client from its row, a dash when the partner is gone", () => {
    expect(clientName(note({ contactName: "Alfa SRL" }))).toBe("Alfa SRL");
    expect(clientName(note({ contactName: "" }))).toBe("—");
    expect(clientName(note({}))).toBe("—");
  });

  it("offers no deletion: issue for a draft, conversion for an issued note, print always", () => {
    expect(menuActions("DRAFT")).toEqual(["issue", "print"]);
    expect(menuActions("ISSUED")).toEqual(["convertToInvoice", "print"]);
    expect(menuActions("INVOICED")).toEqual(["print"]);
  });
});

describe("delivery-note form", () => {
  it("refuses in order: client, date, lines, then a foreign note without its rate", () => {
    expect(formRefusal(form({ contactId: "", avizDate: "" }))).toBe("avize.validate.contact");
    expect(formRefusal(form({ avizDate: "" }))).toBe("avize.validate.date");
    expect(formRefusal(form({ lines: [] }))).toBe("avize.validate.lines");
    expect(formRefusal(form({ currency: "EUR", exchangeRate: "" }))).toBe("avize.validate.exchangeRate");
    expect(formRefusal(form({ currency: "EUR", exchangeRate: "4.9747" }))).toBeNull();
  });

  it("sends the catalogue product of a line, the default series and the rate only for a foreign note", () => {
    const line = { ...firstLine(), name: "Aparat", productId: "p1", description: "" };
    const sent = avizInput(form({ lines: [line, { ...firstLine(), name: "Transport", revenueKind: "" }] }));
    expect(sent.series).toBe("AVZ");
    expect(sent.driverName).toBeNull();
    expect(sent.exchangeRate).toBeNull();
    expect(sent.lines[0]).toMatchObject({ productId: "p1", name: "Aparat", description: null, revenueKind: "goods" });
    expect(sent.lines[1]).toMatchObject({ productId: null, revenueKind: null });
    expect(avizInput(form({ currency: "EUR", exchangeRate: "4.9747" })).exchangeRate).toBe(4.9747);
  });
});

describe("the invoice a note is linked to", () => {
  it("is a validated invoice of the note's client and currency that cancels nothing", () => {
    const inv = (id: string, over: object) => ({ id, contactId: "c1", currency: "RON", status: "VALIDATED", stornoOfInvoiceId: null, ...over });
    const all = [inv("ok", {}), inv("other", { contactId: "c2" }), inv("eur", { currency: "EUR" }), inv("draft", { status: "DRAFT" }), inv("credit", { stornoOfInvoiceId: "ok" }), inv("blank", { currency: "" })];
    expect(linkableInvoices(all, { contactId: "c1", currency: "RON" }).map((i) => i.id)).toEqual(["ok", "blank"]);
  });
});
