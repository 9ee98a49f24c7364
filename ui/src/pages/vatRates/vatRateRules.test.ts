import { describe, expect, it } from "vitest";
import { payload, rateProblem, sortOrderOf, sortRates, type VatRate } from "./vatRateRules";

describe("the checks of a VAT rate", () => {
  it("names the first failing check, the range last", () => {
    const cases: [string, string, string | null][] = [
      ["", "Ceva", "rateRequired"],
      ["  ", "", "rateRequired"],
      ["150", " ", "labelRequired"],
      ["0", "Zero", null],
      ["100", "Maxim", null],
      ["100.5", "x", "rateRange"],
      ["-1", "x", "rateRange"],
      ["abc", "x", "rateRange"],
      ["1e1", "x", "rateRange"],
      ["5,5", "x", "rateRange"],
      [" 5.5 ", "x", null],
    ];
    for (const [rate, label, want] of cases) expect(rateProblem({ rate, label }), `${rate}|${label}`).toBe(want);
  });

  it("sends trimmed texts and a whole order", () => {
    expect(payload({ rate: " 9 ", label: " Redus ", sortOrder: "x", active: false })).toEqual({ rate: "9", label: "Redus", active: false, sortOrder: 0 });
    expect(sortOrderOf("4")).toBe(4);
  });

  it("orders by display order, then by the rate as a number", () => {
    const r = (id: string, rate: string, sortOrder: number): VatRate => ({ id, rate, label: id, active: true, sortOrder, createdAt: 0 });
    expect(sortRates([r("a", "21", 0), r("b", "5.5", 0), r("c", "19", 8), r("d", "9", 2)]).map((x) => x.id)).toEqual(["b", "a", "d", "c"]);
  });
});
