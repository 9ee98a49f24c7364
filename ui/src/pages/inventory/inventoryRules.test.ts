import { describe, expect, it } from "vitest";
import { columnSum, diffTone, membersJson, nextYear, quantityOnBlur, yearsOffered } from "./inventoryRules";

describe("stock-taking page rules", () => {
  it("offers six years and cycles back to the current one", () => {
    expect(yearsOffered(2026)).toEqual([2026, 2025, 2024, 2023, 2022, 2021]);
    const cases: [number, number][] = [
      [2026, 2025],
      [2022, 2021],
      [2021, 2026],
      [2015, 2026],
      [2030, 2026],
    ];
    for (const [from, to] of cases) expect(nextYear(from, 2026)).toBe(to);
  });

  it("sends the members as a JSON array of the names typed, or nothing", () => {
    expect(membersJson("Ana Pop, , Ion Rus,")).toBe('["Ana Pop","Ion Rus"]');
    expect(membersJson(" , ,  ")).toBeUndefined();
    expect(membersJson("")).toBeUndefined();
  });

  it("colours, sums and resends quantities as the table needs", () => {
    expect([diffTone(-0.01), diffTone(0), diffTone(3)]).toEqual(["neg", "zero", "pos"]);
    expect(columnSum([{ v: "1.10" }, { v: "x" }, { v: "-0.10" }], (r) => r.v)).toBeCloseTo(1);
    expect(quantityOnBlur("  ", "3.000000")).toBe("3.000000");
    expect(quantityOnBlur("2.5", "3.000000")).toBe("2.5");
  });
});
