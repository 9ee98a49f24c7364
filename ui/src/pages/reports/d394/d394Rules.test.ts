import { describe, expect, it } from "vitest";
import { cashRows, cashTotals, caenValid, declaredPeriod, formReady, initialForm, toSubmission } from "./d394Rules";

const company = { legalName: "Alfa SRL", address: "Str. 1", phone: null, legalRepFirstName: "Ana", legalRepLastName: "Pop", legalRepFunction: null };

describe("the D394 dialog's submission", () => {
  it("proposes the company's representative and sends trimmed texts", () => {
    const f = initialForm(company);
    expect(f.denR).toBe("Ana Pop");
    expect(f.functieReprez).toBe("DIRECTOR");
    expect(f.telefon).toBe("0000000");
    const s = toSubmission({ ...f, caen: " 6201 ", cifIntocmit: "12x" });
    expect(s.caen).toBe("6201");
    expect(s.cifIntocmit).toBe(0);
    expect(s.calitateIntocmit).toBe("Reprezentant");
    expect(toSubmission({ ...f, tipIntocmit: 1 }).calitateIntocmit).toBeNull();
    expect(s.cashRows).toEqual([]);
  });

  it("checks the CAEN code and the two names", () => {
    const f = initialForm(company);
    for (const [caen, ok] of [["620", false], [" 6201 ", true], ["62a1", false], ["", false]] as const) {
      expect(caenValid(caen)).toBe(ok);
      expect(formReady({ ...f, caen })).toBe(ok);
    }
    expect(formReady({ ...f, denIntocmit: "  " })).toBe(false);
  });

  it("sends one cash row per rate with an amount, in the order 21, 11, 9", () => {
    const f = { ...initialForm(company), cash: { 9: { bazaI1: "100", tvaI1: "9" }, 11: { bazaFsa: "" }, 21: { bazaI2: "0" } } };
    const rows = cashRows(f);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ cota: 9, bazaI1: 100, tvaI1: 9, bazaI2: 0, tvaBfai: 0 });
    expect(cashTotals(f)).toEqual({ i1: 109, i2: 0 });
  });

  it("declares the period of the type that holds the month", () => {
    expect(declaredPeriod("L", 2025, 5)).toEqual({ from: "2025-05-01", to: "2025-05-31" });
    expect(declaredPeriod("T", 2025, 5)).toEqual({ from: "2025-04-01", to: "2025-06-30" });
    expect(declaredPeriod("S", 2025, 8)).toEqual({ from: "2025-07-01", to: "2025-12-31" });
    expect(declaredPeriod("A", 2025, 2)).toEqual({ from: "2025-01-01", to: "2025-12-31" });
  });
});
