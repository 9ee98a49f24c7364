import { describe, expect, it } from "vitest";
import type { Order, OrderLine, Quote } from "../../lib/api/orderTypes";
import { displayNumber, editorLine, lineToSend, menuActions, shortDate, tabCounts, totalText, visibleRows } from "./documentRules";

const order = (over: Partial<Order>): Order => ({
  id: "o",
  companyId: "c",
  contactId: null,
  series: "CMD",
  number: 1,
  fullNumber: "CMD-0001",
  orderDate: "2026-01-05",
  expectedDelivery: null,
  currency: "RON",
  exchangeRate: null,
  subtotalAmount: "0",
  vatAmount: "0",
  totalAmount: "0",
  status: "draft",
  notes: null,
  convertedInvoiceId: null,
  createdAt: 0,
  updatedAt: 0,
  ...over,
});
const quote = (status: string): Quote => ({ ...order({ status }), kind: "quote", issueDate: "2026-01-05", validUntil: null, acceptedAt: null }) as unknown as Quote;

describe("tabs and search", () => {
  it("counts over the whole list; an expired quote is neither active nor converted", () => {
    const orders = [order({ status: "draft" }), order({ status: "invoiced" }), order({ status: "cancelled" })];
    expect(tabCounts("orders", orders)).toEqual({ all: 3, active: 1, invoiced: 1 });
    expect(tabCounts("quotes", [quote("expired"), quote("sent")])).toEqual({ all: 2, active: 1, invoiced: 0 });
  });

  it("finds the full number in any letter case and the notes, never the client", () => {
    const rows = [order({ id: "a", fullNumber: "CMD-0042" }), order({ id: "b", fullNumber: "ABC-0043", notes: "pentru Client SRL" }), order({ id: "c", fullNumber: null })];
    expect(visibleRows("orders", rows, "all", "cmd-00").map((r) => r.id)).toEqual(["a"]);
    expect(visibleRows("orders", rows, "all", "client").map((r) => r.id)).toEqual(["b"]);
    expect(visibleRows("orders", rows, "all", "   ").map((r) => r.id)).toEqual(["a", "b", "c"]);
  });
});

describe("row texts", () => {
  it.each([
    ["orders", order({ fullNumber: null, series: "ABC", number: 7 }), "CMD-0007"],
    ["quotes", { ...quote("draft"), fullNumber: null, series: null, number: 12 }, "OFR-0012"],
    ["quotes", { ...quote("draft"), fullNumber: null, series: "DEV", number: 12345 }, "DEV-12345"],
  ] as const)("numbers a %s row without a full number", (kind, row, text) => {
    expect(displayNumber(kind, row)).toBe(text);
  });

  it("writes dates as every screen does and totals with the currency unless RON", () => {
    expect(shortDate("2026-01-05")).toBe("05.01.2026");
    expect(shortDate(null)).toBe("—");
    expect(totalText("121.5", "RON")).toBe("121,50");
    expect(totalText("nu", "EUR")).toBe("0,00 EUR");
  });
});

describe("menu", () => {
  it.each([
    ["orders", "draft", ["edit", "markSent", "markAccepted", "cancel", "delete"]],
    ["orders", "sent", ["markAccepted", "cancel"]],
    ["orders", "accepted", ["convert", "cancel"]],
    ["orders", "invoiced", []],
    ["orders", "cancelled", ["delete"]],
    ["quotes", "sent", ["markAccepted", "markExpired", "cancel"]],
    ["quotes", "expired", ["delete"]],
  ] as const)("%s in %s offers %j", (kind, status, items) => {
    expect(menuActions(kind, status)).toEqual(items);
  });
});

describe("lines", () => {
  const stored = (over: Partial<OrderLine>): OrderLine => ({
    id: "l",
    orderId: "o",
    position: 1,
    name: "Export",
    description: null,
    quantity: "0",
    unit: null,
    unitPrice: "12.5",
    vatRate: "0",
    vatCategory: "AE",
    subtotalAmount: "0",
    vatAmount: "0",
    totalAmount: "0",
    revenueKind: null,
    qtyReserved: "0",
    ...over,
  });

  it("keeps the stored category and rate, a zero quantity, and fills the defaults", () => {
    const l = editorLine(stored({}));
    expect([l.quantity, l.vatRate, l.vatCategory, l.unit, l.revenueKind, l.unitPrice]).toEqual([0, 0, "AE", "buc", "goods", 12.5]);
    const odd = editorLine(stored({ quantity: "x", vatRate: "y", unitPrice: "z", vatCategory: null }));
    expect([odd.quantity, odd.vatRate, odd.unitPrice, odd.vatCategory]).toEqual([1, 21, 0, "S"]);
  });

  it("sends the keys in order, leaving out empty texts and the codes", () => {
    const sent = lineToSend({ rowId: "r", name: "A", description: "", quantity: 2, unit: "", unitPrice: 3, vatRate: 21, vatCategory: "S", cpvCode: "X", revenueKind: "goods" });
    expect(JSON.stringify(sent)).toBe('{"name":"A","quantity":2,"unitPrice":3,"vatRate":21,"vatCategory":"S","revenueKind":"goods"}');
  });
});
