import { describe, expect, test } from "vitest";
import type { Invoice } from "../../lib/api/invoices";
import type { PaymentSummary } from "../../lib/api/treasury";
import {
  buildRows,
  chipOf,
  filterRows,
  fxDifference,
  paymentArgs,
  prefillAmount,
  restBani,
  ronEquivalent,
  scaled,
  settlesInFull,
  summaryMap,
  tabCounts,
  totals,
  freshForm,
  receivedPaymentArgs,
} from "./paymentRules";

function invoice(id: string, over: Partial<Invoice> = {}): Invoice {
  return {
    id,
    companyId: "c1",
    contactId: "k1",
    series: "F",
    number: 1,
    fullNumber: `F-${id}`,
    issueDate: "2026-03-01",
    dueDate: "2026-03-31",
    currency: "RON",
    exchangeRate: null,
    subtotalAmount: "0",
    vatAmount: "0",
    totalAmount: "100.00",
    status: "VALIDATED",
    anafUploadId: null,
    anafIndex: null,
    anafSubmittedAt: null,
    anafValidatedAt: null,
    anafRejectedAt: null,
    xmlPath: null,
    pdfPath: null,
    rejectionReason: null,
    rejectionCode: null,
    notes: null,
    paymentMeansCode: "30",
    invoiceKind: "standard",
    stornoOfInvoiceId: null,
    createdAt: 0,
    updatedAt: 0,
    ...over,
  };
}

function summary(invoiceId: string, paidAmount: string, paymentStatus: PaymentSummary["paymentStatus"], currency = "RON"): PaymentSummary {
  return {
    invoiceId,
    totalAmount: "0",
    paidAmount,
    paymentStatus,
    payments: paidAmount === "0" ? [] : [{ id: `p-${invoiceId}`, invoiceId, companyId: "c1", amount: paidAmount, currency, paidAt: "2026-03-02", method: "transfer", reference: null, notes: null, createdAt: 0 }],
  };
}

describe("the exchange difference of a foreign payment", () => {
  test.each([
    // amount, payment rate, invoice rate → difference in bani (sign: favourable ≥ 0)
    ["100", "4.9750", 4.85, 1250],
    ["100", "4.8000", 4.85, -500],
    ["100", "4.85", 4.85, 0],
    ["0.10", "4.9751", 4.85, 1],
    // Each side rounded to the ban as the journal books it: 5964.64 − 5947.26, not 1190 × 0.0146.
    ["1190.00", "5.0123", 4.9977, 1738],
    // Rates keep every place they have: 4977.15 − 4950.00, not 4977.20 at 4.9772.
    ["1000", "4.977151", 4.95, 2715],
    // An invoice stored at a six-place rate: 5000.00 − 4950.05.
    ["1000", "5", 4.950049, 4995],
  ])("%s at %s on an invoice issued at %s gives %i bani", (amount, rate, issued, bani) => {
    expect(fxDifference(amount, rate, issued)).toBe(bani);
  });

  test("an instalment settles the due before less the due after, as the journal does", () => {
    // 10.03 due at 4.9755: 49.90 before, 44.93 after, so 1.00 settles 4.97 against a bank line of 4.98.
    expect(fxDifference("1", "4.9755", 4.9755, 1003)).toBe(1);
    expect(fxDifference("1", "4.9755", 4.9755)).toBe(0);
  });

  test.each([
    ["", "4.9750", 4.85],
    ["100", "", 4.85],
    ["100", "0", 4.85],
    ["100", "abc", 4.85],
    ["100", "4.9750", null],
    ["100", "4.9750", 0],
    ["12.345", "4.9750", 4.85],
  ])("no banner for amount %j, rate %j, invoice rate %j", (amount, rate, issued) => {
    expect(fxDifference(amount, rate, issued)).toBeNull();
  });

  test("the lei equivalent is exact where floating point is not", () => {
    // 100 × 4.975 in floating point is 497.49999…; in bani it is 49750.
    expect(ronEquivalent("100", "4.9750")).toBe(49_750);
    expect(ronEquivalent("0.01", "4.9750")).toBe(5);
    expect(ronEquivalent("100", "0")).toBeNull();
    expect(ronEquivalent("1000", "0.012991")).toBe(1_299);
  });
});

describe("amounts", () => {
  test.each([
    ["12.50", 2, 1250],
    ["12.5", 2, 1250],
    [" 7 ", 2, 700],
    ["-5", 2, -500],
    [".5", 2, 50],
    ["4.9750", 4, 49_750],
    ["12.505", 2, null],
    ["12,50", 2, null],
    ["abc", 2, null],
    ["", 2, null],
    [".", 2, null],
  ])("%j with %i decimals reads %j", (text, decimals, expected) => {
    expect(scaled(text, decimals)).toBe(expected);
  });

  test("the rest never goes below 0 and is prefilled with two decimals", () => {
    expect(restBani("1190.00", "500")).toBe(69_000);
    expect(restBani("100", "120")).toBe(0);
    expect(restBani("0.3", "0.1")).toBe(20);
    expect(prefillAmount(restBani("1190.00", "500"))).toBe("690.00");
    expect(prefillAmount(0)).toBe("");
  });

  test.each([
    [10_000, 10_000, true],
    [9_999.5, 10_000, true], // half a ban short still settles: 0.005 tolerance
    [9_999, 10_000, false],
    [12_000, 10_000, true],
  ])("%f bani against a rest of %i settles in full: %s", (amount, rest, full) => {
    expect(settlesInFull(amount, rest)).toBe(full);
  });
});

describe("status, tabs and search", () => {
  const today = "2026-04-10";
  const invoices = [
    invoice("a", { dueDate: "2026-04-09", fullNumber: "FACT-0001", contactName: "Alfa Construcții SA" }),
    invoice("b", { dueDate: "2026-04-10", fullNumber: "FACT-0002", contactId: "k2", contactName: "Beta Distribuție SRL" }),
    invoice("c", { dueDate: "2026-01-01", fullNumber: "FACT-0003", contactName: "Alfa Construcții SA" }),
    invoice("d", { dueDate: "", fullNumber: "FACT-0004", contactName: "Alfa Construcții SA" }),
  ];
  const map = summaryMap([summary("a", "40", "PARTIAL"), summary("c", "100.00", "PAID")]);
  const rows = buildRows(invoices, map, today);

  test("overdue means due before today and not paid; it wins the chip", () => {
    expect(rows.map((r) => [r.invoice.id, r.status, r.overdue])).toEqual([
      ["a", "PARTIAL", true],
      ["b", "UNPAID", false], // due today is not late
      ["c", "PAID", false],
      ["d", "UNPAID", false], // missing from the summaries: unpaid
    ]);
    expect(chipOf("PARTIAL", true)).toMatchObject({ style: "late", key: "payments.chip.overdue" });
    expect(chipOf("PARTIAL", false)).toMatchObject({ style: "wait", icon: "clock", key: "payments.chip.partial" });
    expect(chipOf("PAID", false)).toMatchObject({ style: "paid", key: "payments.chip.paid" });
    expect(chipOf("whatever", false)).toMatchObject({ style: "sent", icon: "dot", key: "payments.chip.unpaid" });
  });

  test("an overdue invoice counts under its status and under overdue", () => {
    expect(tabCounts(rows)).toEqual({ all: 4, UNPAID: 2, PARTIAL: 1, PAID: 1, OVERDUE: 1 });
  });

  test.each([
    ["all", "", ["a", "b", "c", "d"]],
    ["OVERDUE", "", ["a"]],
    ["UNPAID", "", ["b", "d"]],
    ["all", "beta", ["b"]],
    ["all", "distributie", ["b"]], // the name is searched without its diacritics
    ["all", "  ALFA ", ["a", "c", "d"]],
    ["all", "fact-000", ["a", "b", "c", "d"]],
    ["PAID", "beta", []],
  ] as const)("tab %s with search %j", (tab, search, ids) => {
    expect(filterRows(rows, tab, search).map((r) => r.invoice.id)).toEqual(ids);
  });
});

describe("the RON totals", () => {
  const today = "2026-04-10";

  test("a draft is no claim: it is neither a row nor in what is due", () => {
    const invoices = [invoice("issued", { totalAmount: "1089.00" }), invoice("draft", { totalAmount: "121.00", currency: "EUR", exchangeRate: 5.0985, status: "DRAFT" })];
    const rows = buildRows(invoices, summaryMap([summary("issued", "500", "PARTIAL")]), today);
    expect(rows.map((r) => r.invoice.id)).toEqual(["issued"]);
    expect(totals(rows, undefined).due).toBe(58_900);
  });

  test("foreign invoices count at their rate; those without one stay out and are counted", () => {
    const invoices = [
      invoice("ron", { totalAmount: "1000.00", dueDate: "2026-01-01" }),
      invoice("eur", { totalAmount: "200.00", currency: "EUR", exchangeRate: 4.9775, dueDate: "2026-05-01" }),
      invoice("usd", { totalAmount: "50.00", currency: "USD", exchangeRate: null }),
    ];
    const list = [summary("ron", "400", "PARTIAL"), summary("eur", "100", "PARTIAL", "EUR"), summary("usd", "0", "UNPAID")];
    const result = totals(buildRows(invoices, summaryMap(list), today), { collected: "897.75", withoutRate: [] });
    expect(result).toEqual({
      due: 60_000 + 49_775, // 600 lei + 100 € × 4.9775
      overdue: 60_000,
      collected: 89_775,
      withoutRate: 1,
    });
  });

  test("collected is the company's figure; an invoice left out by both cards is counted once", () => {
    const loaded = [invoice("x", { totalAmount: "10.00" }), invoice("usd", { totalAmount: "50.00", currency: "USD", exchangeRate: null })];
    const list = [summary("x", "10.00", "PAID"), summary("usd", "20", "PARTIAL", "USD")];
    const result = totals(buildRows(loaded, summaryMap(list), today), { collected: "35.50", withoutRate: ["usd", "beyond-eur"] });
    expect(result.collected).toBe(3_550);
    expect(result.due).toBe(0);
    expect(result.withoutRate).toBe(2);
  });
});

test("the payment sent: optional keys only when filled, the rate only above 0, never a currency", () => {
  const base = { ...freshForm("2026-03-15"), amount: "150.00" };
  expect(paymentArgs(base, "i1", "c1")).toEqual({ invoiceId: "i1", companyId: "c1", amount: "150.00", paidAt: "2026-03-15", method: "transfer" });
  expect(paymentArgs({ ...base, reference: "OP 12", notes: " ", rate: "4.9750", method: "cash" }, "i1", "c1")).toEqual({
    invoiceId: "i1",
    companyId: "c1",
    amount: "150.00",
    paidAt: "2026-03-15",
    method: "cash",
    reference: "OP 12",
    exchangeRate: 4.975,
  });
  for (const rate of ["0", "-1", "abc", " "]) expect(paymentArgs({ ...base, rate }, "i1", "c1")).not.toHaveProperty("exchangeRate");
});

test("a supplier payment goes trimmed, with the rate only when it is above 0", () => {
  const form = { amount: " 1234.56 ", paidAt: "2026-03-14", method: "transfer", rate: "" };
  expect(receivedPaymentArgs(form, "r1", "c1")).toEqual({ receivedInvoiceId: "r1", companyId: "c1", amount: "1234.56", paidAt: "2026-03-14", method: "transfer" });
  expect(receivedPaymentArgs({ ...form, rate: "4.9750" }, "r1", "c1").exchangeRate).toBe(4.975);
  expect(receivedPaymentArgs({ ...form, rate: "0" }, "r1", "c1")).not.toHaveProperty("exchangeRate");
});
