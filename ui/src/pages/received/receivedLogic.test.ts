import { describe, expect, it, test } from "vitest";
import { detailNumber, filterReceived, isIntraEuPurchase, isForeignCurrency, purchaseMayDebit, rateFromText, receivedFooter, receivedTabCounts, rowMoves, toApprove, toggleAll } from "./receivedLogic";
import { listNumber } from "../../lib/receivedNumber";
import type { ReceivedInvoice } from "../../lib/api/types";

function received(over: Partial<ReceivedInvoice>): ReceivedInvoice {
  return {
    id: "r", companyId: "c1", anafDownloadId: "D-1", anafIndex: null, issuerCui: "RO111", issuerName: "Furnizor SRL",
    series: "FA", number: "12", documentNumber: null, totalAmount: "119.00", netAmount: "100.00", vatAmount: "19.00", currency: "RON",
    exchangeRate: null, issueDate: "2026-03-01", dueDate: null, xmlPath: "/x.xml", pdfPath: null, status: "NEW", intraEuKind: "goods",
    isAdvance: false, downloadedAt: 0, createdAt: 0, ...over,
  };
}

const items = [
  received({ id: "a", issuerName: "Alfa Distribuție SRL", issuerCui: "RO445566", status: "NEW" }),
  received({ id: "b", issuerName: "Beta Servicii", issuerCui: "RO778899", status: "APPROVED", series: null, number: "77", currency: "EUR", totalAmount: "500" }),
  received({ id: "c", issuerName: "Gama Trade", status: "REVIEWED", netAmount: null, vatAmount: null, totalAmount: "50.5", series: null, number: null, anafDownloadId: "3001" }),
  received({ id: "d", issuerName: "Delta", status: "ARCHIVED", currency: "EUR" }),
];

describe("document numbers", () => {
  test.each([
    [{ series: "FA", number: "12" }, "FA-12", "FA-12"],
    [{ series: null, number: "77" }, "77", "D-1"],
    [{ series: "", number: "77" }, "77", "D-1"],
    [{ series: "FA", number: null }, "D-1", "D-1"],
    [{ series: null, number: null }, "D-1", "D-1"],
    // The supplier's own number, as its document wrote it, wins over the split.
    [{ series: "FA", number: "101", documentNumber: "FA101" }, "FA101", "FA101"],
    [{ series: "LC-2026", number: "0457", documentNumber: "LC-2026-0457" }, "LC-2026-0457", "LC-2026-0457"],
  ])("%j → list %s, detail %s", (over, list, detail) => {
    const inv = received(over);
    expect(listNumber(inv)).toBe(list);
    expect(detailNumber(inv)).toBe(detail);
  });
});

describe("inbox filters", () => {
  test.each<[string, Parameters<typeof filterReceived>[1], string, string[]]>([
    ["all", "all", "", ["a", "b", "c", "d"]],
    ["status tab", "APPROVED", "", ["b"]],
    ["part of a CUI, any case", "all", "ro4455", ["a"]],
    ["supplier name", "all", "  beta ", ["b"]],
    ["document number", "all", "3001", ["c"]],
    ["tab and search together", "NEW", "beta", []],
  ])("%s", (_name, tab, search, ids) => {
    expect(filterReceived(items, tab, search).map((i) => i.id)).toEqual(ids);
  });

  test("counts, sums in lei and the number to approve", () => {
    expect(receivedTabCounts(items, 1500)).toMatchObject({ all: 1500, NEW: 1, APPROVED: 1, REVIEWED: 1, ARCHIVED: 1, REJECTED: 0 });
    expect(receivedFooter(items)).toEqual({ net: 100, vat: 19, total: 169.5, otherCurrency: 2 });
    expect(toApprove(items)).toBe(2);
  });

  test("the head box clears a full selection and otherwise selects exactly the filtered rows", () => {
    const filtered = items.slice(0, 2);
    expect(toggleAll(["a", "b"], filtered)).toEqual([]);
    expect(toggleAll(["d"], filtered)).toEqual(["a", "b"]);
  });

  test.each([
    ["NEW", false, ["approve", "reject"]],
    ["REVIEWED", true, ["approve", "reject", "breakdown"]],
    ["APPROVED", true, ["archive"]],
    ["REJECTED", false, ["reanalyse"]],
    ["ARCHIVED", false, []],
  ])("row moves of %s (breakdown missing: %s)", (status, missing, labels) => {
    expect(rowMoves(status, missing).map((m) => m.label)).toEqual(labels);
  });
});

describe("the exchange rate of a foreign invoice", () => {
  test("lei in any case or blank needs none", () => {
    expect(isForeignCurrency("RON")).toBe(false);
    expect(isForeignCurrency(" ron ")).toBe(false);
    expect(isForeignCurrency("")).toBe(false);
    expect(isForeignCurrency("EUR")).toBe(true);
  });
  test.each([
    ["4.9750", 4.975],
    ["4,9750", 4.975],
    [" 5 ", 5],
    ["0", null],
    ["-1", null],
    ["4.9.7", null],
    ["abc", null],
    ["", null],
  ] as const)("%s reads as %s", (text, rate) => {
    expect(rateFromText(text)).toBe(rate);
  });
});

describe("the accounts a received line may be booked on", () => {
  // The same table as the backend's rule: the picker offers what the save accepts.
  test.each([
    ["201", true], ["205", true], ["2131", true], ["214", true], ["231", true], ["2803", false],
    ["281", false], ["2812", false], ["2814", false], ["2913", false], ["261", false], ["301", true],
    ["302", true], ["371", true], ["381", true], ["331", false], ["345", false], ["391", false],
    ["4091", true], ["4426", true], ["471", true], ["401", false], ["4427", false], ["5121", false],
    ["601", true], ["6022", true], ["604", true], ["624", true], ["628", true], ["635", true],
    ["666", true], ["609", false], ["641", false], ["646", false], ["654", false], ["655", false],
    ["665", false], ["667", false], ["6583", false], ["6811", false], ["691", false], ["698", false],
    ["707", false], ["1012", false], ["62", false], ["62a", false],
  ])("%s: %s", (code, mayDebit) => {
    expect(purchaseMayDebit(code)).toBe(mayDebit);
  });
});

describe("which received invoice is an intra-community purchase", () => {
  it.each([
    ["RO12345674", false],
    ["12345674", false],
    ["ro 12345674", false],
    ["DE123456789", true],
    ["EL094259216", true],
    ["hu12345678", true],
    ["GB123456789", false],
  ])("a supplier with the code %s: %s", (issuerCui, intra) => {
    expect(isIntraEuPurchase({ issuerCui })).toBe(intra);
  });
});
