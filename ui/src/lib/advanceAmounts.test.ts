import { describe, expect, it } from "vitest";
import { proposedRate, readBaseField, roMoney, settledAt, settlementAmounts } from "./advanceAmounts";

describe("the base field", () => {
  it("reads the Romanian and the plain form exactly, and refuses the rest", () => {
    const cases: [string, string | null][] = [
      ["1.234,56", "1234.56"],
      ["1234,56", "1234.56"],
      ["1234.56", "1234.56"],
      [" 500 ", "500"],
      ["abc", null],
      ["-5", null],
      ["1,2,3", null],
    ];
    for (const [typed, want] of cases) {
      const r = readBaseField(typed);
      expect(r === null ? null : r.kind === "ok" ? r.value : "empty", typed).toBe(want);
    }
    expect(readBaseField("   ")).toEqual({ kind: "empty" });
  });
});

describe("the proposed amounts", () => {
  it("takes the rate the advance's lines share, else the ratio of its totals", () => {
    // 3 lines of 33.33 at 21% round to 7.00 each: 21.00 / 99.99 is 21.0021…, the lines say 21.
    expect(proposedRate("99.99", "21.00", ["21", "21.00", "21"])).toBe("21.00");
    expect(proposedRate("99.99", "21.00", [])).toBe("21.00");
    expect(proposedRate("33.33", "7.01", null)).toBe("21.03");
    expect(proposedRate("100.00", "19.00", ["19", "9"])).toBe("19.00");
    expect(proposedRate("0", "19.00", null)).toBe("0.00");
    expect(proposedRate("1000.00", "190.00", undefined)).toBe("19.00");
  });

  it("works out the VAT of the base exactly, two decimals each", () => {
    expect(settlementAmounts({ kind: "ok", value: "1234.56" }, "5000.00", "21.00")).toEqual({ advanceBase: "1234.56", advanceVat: "259.26", advanceVatRate: "21.00" });
    expect(settlementAmounts({ kind: "ok", value: "50" }, "100.00", "19.00")).toEqual({ advanceBase: "50.00", advanceVat: "9.50", advanceVatRate: "19.00" });
    expect(settlementAmounts({ kind: "empty" }, "100.00", "19.00")).toEqual({ advanceBase: "100.00", advanceVat: "19.00", advanceVatRate: "19.00" });
    expect(settlementAmounts({ kind: "empty" }, null, "0.00")).toEqual({ advanceBase: "0.00", advanceVat: "0.00", advanceVatRate: "0.00" });
    // 0.05 × 21% = 0.0105 → 0.01; 1.15 × 50% = 0.575 → 0.58, never a binary 0.57.
    expect(settlementAmounts({ kind: "ok", value: "1.15" }, null, "50.00").advanceVat).toBe("0.58");
  });

  it("shows amounts and times in the Romanian form", () => {
    expect(roMoney("1234.5")).toBe("1.234,50");
    expect(roMoney("1234567.891")).toBe("1.234.567,89");
    expect(roMoney("0")).toBe("0,00");
    const t = new Date(2026, 2, 5, 14, 7).getTime() / 1000;
    expect(settledAt(t)).toBe("05.03.2026, 14:07");
  });
});
