import { describe, expect, it } from "vitest";
import type { AccountLedgerEntry } from "../../lib/api/accounting";
import { cashDocument, dayLabel, entryRate, foreignAmount, groupByDay, lineCounts, monthBounds, printDocument, printFileName, signedBalance, statementCurrency, statementDays } from "./bankRules";

const entry = (date: string, debit: string, credit: string, balance: string, fx?: string, cur?: string): AccountLedgerEntry => ({
  date,
  document: "",
  explanation: "",
  contra: "",
  debit,
  credit,
  balance,
  balanceSide: "D",
  amountFxForeign: fx,
  currencyCode: cur,
});

describe("the bank screens' rules", () => {
  it("shows the statement's own currency, RON for older non-CSV statements", () => {
    expect(statementCurrency({ currency: "EUR", sourceFormat: "CAMT053" })).toBe("EUR");
    expect(statementCurrency({ currency: "", sourceFormat: "MT940" })).toBe("RON");
    expect(statementCurrency({ currency: "", sourceFormat: "CSV" })).toBe("");
  });

  it("counts the lines by status", () => {
    expect(lineCounts([{ status: "MATCHED" }, { status: "UNMATCHED" }, { status: "UNMATCHED" }, { status: "ODD" }])).toEqual({ MATCHED: 1, UNMATCHED: 2, IGNORED: 0 });
  });

  it("bounds the month, leap February included", () => {
    expect(monthBounds({ year: 2024, month: 2 })).toEqual({ from: "2024-02-01", to: "2024-02-29" });
    expect(monthBounds({ year: 2025, month: 12 })).toEqual({ from: "2025-12-01", to: "2025-12-31" });
    expect(printFileName("5311", { year: 2025, month: 3 })).toBe("registru-casa-5311-2025-03.html");
    expect(dayLabel("2025-03-05T10:00:00")).toBe("05.03.2025");
  });

  it("groups the entries by day in the order days first occur, with their sums and last balance", () => {
    const days = groupByDay([entry("2025-03-05", "100", "0", "100"), entry("2025-03-05", "0", "30", "70"), entry("2025-03-02", "5", "0", "75")]);
    expect(days.map((d) => [d.day, d.debit, d.credit, d.balance])).toEqual([
      ["2025-03-05", 100, 30, "70"],
      ["2025-03-02", 5, 0, "75"],
    ]);
  });

  it("writes the foreign amount and the rate with a decimal comma", () => {
    expect(foreignAmount(entry("d", "497.50", "0", "0", "100.00", "EUR"))).toBe("100,00 EUR");
    expect(entryRate(entry("d", "497.50", "0", "0", "100.00", "EUR"))).toBe("4,9750");
    expect(entryRate(entry("d", "0", "497.50", "0", "0", "EUR"))).toBe("—");
    expect(foreignAmount(entry("d", "1", "0", "0"))).toBe("—");
  });

  it("makes a whole printable document with the title escaped", () => {
    const html = printDocument('A & <B> "C"', "<table></table>");
    expect(html.startsWith('<!doctype html>\n<html lang="ro">')).toBe(true);
    expect(html).toContain("<title>A &amp; &lt;B&gt; &quot;C&quot;</title>");
    expect(html).toContain("setTimeout(function () { window.print(); }, 250)");
    expect(html).toContain("@page { size: A4; margin: 14mm; }");
  });
});

describe("the running balance of the cash register", () => {
  it.each([
    ["1500.00", "C", "-1500.00"],
    ["928.10", "C", "-928.10"],
    ["928.10", "D", "928.10"],
    ["0.00", "C", "0.00"],
  ] as const)("%s on the %s side reads %s", (balance, side, shown) => {
    expect(signedBalance({ balance, balanceSide: side })).toBe(shown);
  });

  it("a day that ends below zero keeps its sign", () => {
    const days = groupByDay([{ ...entry("2026-03-02", "0", "1500.00", "1500.00"), balanceSide: "C" }]);
    expect(days[0].balance).toBe("-1500.00");
  });
});

describe("the days a statement covers", () => {
  it.each([
    // An MT940 statement of December opens with November's last balance (:60F: 30.11): its days are its lines'.
    [{ statementDate: "2026-11-30", periodFrom: "2026-12-01", periodTo: "2026-12-31" }, "01.12.2026 – 31.12.2026"],
    [{ statementDate: "2026-12-15", periodFrom: "2026-12-15", periodTo: "2026-12-15" }, "15.12.2026"],
    // An older answer without the days: the one date it has.
    [{ statementDate: "2026-12-15" }, "15.12.2026"],
    [{ statementDate: "" }, "—"],
  ])("%j: %s", (s, shown) => {
    expect(statementDays(s)).toBe(shown);
  });
});

describe("cashDocument", () => {
  it.each([
    ["money taken in is the receipt handed for it", "CASA CH-1", "150.00", { receipt: true, number: "CH-1" }],
    ["money paid out shows its number alone", "CASA DP 7", "0.00", { receipt: false, number: "DP 7" }],
    ["another journal's row keeps its text", "BANCA OP-3", "150.00", null],
    ["a row with no document keeps its text", "", "150.00", null],
    ["the journal's code alone names nothing", "CASA", "150.00", null],
  ])("%s", (_case, document, debit, want) => {
    expect(cashDocument({ document, debit })).toEqual(want);
  });
});
