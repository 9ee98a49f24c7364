import { describe, expect, it } from "vitest";
import { journalFileName, periodTotals } from "./journalRules";

describe("the journal tabs", () => {
  it("propose the file names of the period", () => {
    expect(journalFileName("sales", "2026-03-01", "2026-03-31")).toBe("jurnal-vanzari-2026-03-01-2026-03-31.csv");
    expect(journalFileName("purchases", "2026-03-01", "2026-03-31")).toBe("jurnal-cumparari-2026-03-01-2026-03-31.csv");
  });
  it("sum exactly, credit notes included", () => {
    expect(periodTotals([["0.10", "0.20", "0.30"], ["0.20", "-0.10", "2.005"], ["-0.30", "x", "1"]])).toEqual(["0.00", "0.10", "3.31"]);
  });
});
