import { describe, expect, it } from "vitest";
import { extractFileName, officialFileName, saftBounds, saftParams, viewFileName } from "./saftRules";

describe("the D406 tab's cadences", () => {
  it.each([
    ["monthly", 2, { month: 2, quarter: null }, "2100-02-01", "2100-02-28", "d406-2100-02.xml", "d406-oficial-2100-02.xml"],
    ["quarterly", 5, { month: null, quarter: 2 }, "2100-04-01", "2100-06-30", "d406-2100-T2.xml", "d406-oficial-2100-T2.xml"],
    ["quarterly", 12, { month: null, quarter: 4 }, "2100-10-01", "2100-12-31", "d406-2100-T4.xml", "d406-oficial-2100-T4.xml"],
    ["annual", 7, { month: null, quarter: null }, "2100-01-01", "2100-12-31", "d406-2100-anual.xml", "d406-oficial-2100-anual.xml"],
  ] as const)("%s, month %i", (cadence, month, args, from, to, view, official) => {
    expect(saftParams("c1", 2100, month, cadence)).toEqual({ companyId: "c1", year: 2100, destPath: "", ...args });
    expect(saftBounds(2100, month, cadence)).toEqual({ from, to });
    expect(viewFileName(2100, month, cadence)).toBe(view);
    expect(officialFileName(2100, month, cadence)).toBe(official);
  });

  it("a leap February and the extract's name", () => {
    expect(saftBounds(2024, 2, "monthly")).toEqual({ from: "2024-02-01", to: "2024-02-29" });
    expect(extractFileName(2025, 3)).toBe("saft-d406-2025-03.xml");
  });
});
